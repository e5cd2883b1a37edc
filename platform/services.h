// The platform services the dialog's logic works through, handed in by the program (the
// native ones) or by a test (fakes or the native ones).
#pragma once

#include "platform/files.h"
#include "platform/folder_list.h"
#include "platform/host_style.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace vexlo {

struct Services {
    HostStyle style;
    const TextCodec& codec;
    FileSystem& files;
    ProcessLauncher& launcher;
    // The names a folder holds (ListFolder); none where folders cannot be looked into, and
    // then a folder given to the windows is taken for a file.
    FolderListing (*listFolder)(const std::wstring& folder, bool throughLink,
                                std::size_t limit) = nullptr;
};

}  // namespace vexlo
