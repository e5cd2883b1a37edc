#include "platform/private_dir_sweep.h"

namespace vexlo {

bool NamedAsPrivate(const std::wstring& name, const PrivateNaming& naming) {
    return name.size() == naming.prefix.size() + naming.randomLength &&
           name.starts_with(naming.prefix) &&
           name.find_first_not_of(naming.alphabet, naming.prefix.size()) == std::wstring::npos;
}

void RemoveDeadDirectories(TemporaryFolder& folder, const PrivateNaming& naming) {
    // All names first: the folder is not listed while directories go from it.
    for (const std::wstring& name : folder.Names()) {
        if (!NamedAsPrivate(name, naming)) continue;
        const std::unique_ptr<LeftDirectory> left = folder.Open(name);
        // Once it is the user's and open to the user alone, no one else can add to it: what
        // it holds is then looked at for good.
        if (!left || !left->OwnedByUser() || !left->PrivateToOwner() ||
            !left->HoldsOnlyUsersFiles() || !left->TakeAlive() || !left->TakeWorkLock()) {
            continue;
        }
        left->Remove();
    }
}

}  // namespace vexlo
