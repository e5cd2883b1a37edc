// The shared instances of the ports that are not made where they are implemented.
#include "platform/native.h"
#include "platform/posix/native_name.h"

namespace vexlo {

TextCodec& NativeCodec() {
    static posix::NameCodec codec;
    return codec;
}

HostStyle NativeHostStyle() { return kPosixStyle; }

}  // namespace vexlo
