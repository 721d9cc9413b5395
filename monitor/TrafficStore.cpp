/*
 * Gives stores a default walk over the conversations GetConversations returns; a store that
 * returns null gets no visits at all.
 */
#include "monitor/TrafficStore.h"

#include "netmodel/Traffic.h"

namespace vq {

void TrafficStore::ForEachConversation(const Visit& visit) const {
    const Traffic* traffic = GetConversations();
    if (!traffic) return;
    size_t position = 0;
    while (const Conversation* conversation = traffic->GetNextConversation(position))
        visit(conversation->GetTuple(), conversation->GetTraffic());
}

} // namespace vq
