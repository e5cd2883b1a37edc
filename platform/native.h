// The platform's own implementations of the ports, for the program and the tests
// that run against the real system.
#pragma once

#include "platform/files.h"
#include "platform/folder_list.h"
#include "platform/host_style.h"
#include "platform/process.h"
#include "platform/services.h"
#include "platform/text_codec.h"

namespace vexlo {

TextCodec& NativeCodec();
FileSystem& NativeFiles();
ProcessLauncher& NativeLauncher();
HostStyle NativeHostStyle();

// All of the above; a test may start the converter its own way.
inline Services NativeServices(ProcessLauncher& launcher = NativeLauncher()) {
    return {NativeHostStyle(), NativeCodec(), NativeFiles(), launcher, &ListFolder};
}

}  // namespace vexlo
