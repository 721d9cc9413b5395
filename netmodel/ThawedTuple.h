#pragma once

#include "netmodel/Tuple.h"

#include <cstdint>

namespace vq {

class HostAddress;

// A frozen tuple as a model that imported the frozen interval's hosts names it: what a writer reads
// of a tuple (its hosts, fields and key kind) without a tuple object made, filed and freed again for
// it. The hosts are the model's and live as long as it does; a side without a host names the invalid
// host, as the tuple would.
struct ThawedTuple {
    HostAddress* source = nullptr;
    HostAddress* destination = nullptr;
    Tuple::Fields fields{};
    int32_t key = 0;

    uint16_t GetInterface() const { return fields[FieldInterface]; }
};

} // namespace vq
