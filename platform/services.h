// The platform services the dialog's logic works through, handed in by the program (the
// native ones) or by a test (fakes or the native ones).
#pragma once

#include "platform/files.h"
#include "platform/host_style.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace vexlo {

struct Services {
    HostStyle style;
    const TextCodec& codec;
    FileSystem& files;
    ProcessLauncher& launcher;
};

}  // namespace vexlo
