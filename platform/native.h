// The platform's own implementations of the ports, for the program and the tests
// that run against the real system.
#pragma once

#include "convert/host_style.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace vexlo {

TextCodec& NativeCodec();
FileSystem& NativeFiles();
ProcessLauncher& NativeLauncher();
HostStyle NativeHostStyle();

}  // namespace vexlo
