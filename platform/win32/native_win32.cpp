// The shared instances of the ports that are not made where they are implemented.
#include "platform/native.h"
#include "platform/win32/win32_text.h"

namespace vexlo {

TextCodec& NativeCodec() {
    static win32::ScriptCodec codec;
    return codec;
}

HostStyle NativeHostStyle() { return kWindowsStyle; }

}  // namespace vexlo
