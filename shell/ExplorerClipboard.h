#pragma once

#include <cstdint>
#include <string>

namespace vq {

class ExplorerInfo;
class ExplorerObjectList;

// What a cut or copy of the explorer puts on the clipboard: a token naming the object in this
// running program, never a copy of the object. A paste resolves it on the object list; a token of
// another program, of an object deleted since, or bytes that are no token at all find nothing.
class ExplorerClipboard {
public:
    // The token of the object; empty when the list does not hold it.
    static std::string MakeToken(const ExplorerInfo& object, const ExplorerObjectList& objects);
    // The object the token names, when it is of the kind and still configured or the record of a
    // cut; null otherwise.
    static ExplorerInfo* Resolve(const std::string& token, int kind, const ExplorerObjectList& objects);
    // Tells this run's tokens from those of any other run.
    static std::uint64_t InstanceId();
};

} // namespace vq
