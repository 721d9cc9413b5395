#pragma once

#include "monitor/ConversationElement.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorConversationReply.h"
#include "netmodel/Conversation.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/TimeUnits.h"
#include "tests/netmodel/ModelFixtures.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vq::test {

// The elements of a conversation request, counted from frames made up by the test, and the
// replies the monitor would send for them.
class ScriptedConversations {
public:
    // A request whose elements are keyed by `key`; a bidirectional one counts both directions.
    ScriptedConversations(int key, bool bidirectional)
        : m_Action(nullptr, SOURCE_LIVE, SCOPE_TUPLES, TARGET_TOTAL, DATA_CUMULATIVE,
                   bidirectional ? std::uint32_t(MonitorConversation::OPTION_BIDIRECTIONAL) : 0u,
                   TimeSpan(10, Unit::Seconds), 0) {
        m_Action.AddSelection(std::make_unique<Tuple>(std::uint16_t(0), key));
    }

    // An element selecting a host's traffic (key KEY_Source or KEY_Destination).
    std::size_t AddHostElement(const char* ip, int side) {
        IpAddress address(ip, true);
        return AddElement(std::make_unique<Tuple>(address, side, true));
    }
    // An element for one protocol number, as a discrete request makes one per protocol seen.
    std::size_t AddProtocolElement(std::uint16_t number, int key) {
        return AddElement(std::make_unique<Tuple>(number, key));
    }
    // A frame between two IP hosts counted by the element, at the time, of the length.
    void Count(std::size_t element, const char* source, const char* destination, std::uint64_t ticks,
               std::uint32_t length = 100, std::uint16_t transport = 6) {
        Tuple& stream = Stream(source, destination, transport);
        const auto mac = [](const char* ip) {
            const Ip bytes = IpOf(ip);
            return "02:00:" + Hex(bytes[0]) + ":" + Hex(bytes[1]) + ":" + Hex(bytes[2]) + ":" + Hex(bytes[3]);
        };
        FakeFrame frame = IpFrame(mac(source).c_str(), source, mac(destination).c_str(), destination);
        frame.SetTimeStamp(Timestamp(ticks));
        frame.SetFrameLength(length);
        Conversation conversation(&stream);
        conversation.AddPacket(frame);
        m_Elements[element]->OnData(frame, conversation);
    }
    // The counters start again, as after a restart of the monitor.
    void Restart() {
        for (auto& element : m_Elements)
            element->Reset();
    }
    MonitorConversationReply* Reply(const void* identifier) const {
        ConversationArray array;
        for (const auto& element : m_Elements)
            array.AddCopy(*element, DeepCopy);
        return new MonitorConversationReply(identifier, &array, MODE_UPDATE, TimeRange());
    }

private:
    static std::string Hex(unsigned value) {
        static const char digits[] = "0123456789abcdef";
        return {digits[(value >> 4) & 15], digits[value & 15]};
    }
    std::size_t AddElement(std::unique_ptr<Tuple> selector) {
        auto element = std::make_unique<ConversationElement>();
        element->SetSelector(selector.get(), DeepCopy);
        element->SetAction(&m_Action);
        m_Elements.push_back(std::move(element));
        return m_Elements.size() - 1;
    }
    Tuple& Stream(const std::string& source, const std::string& destination, std::uint16_t transport) {
        std::unique_ptr<Tuple>& stream = m_Streams[{source + ">" + destination, transport}];
        if (!stream) {
            IpAddress from(source.c_str(), true), to(destination.c_str(), true);
            Tuple::Fields fields{};
            fields[FieldTransport] = transport;
            stream = std::make_unique<Tuple>(new HostAddress(from, HostAddress::AUTH, true),
                                             new HostAddress(to, HostAddress::AUTH, true), fields, 1);
        }
        return *stream;
    }

    MonitorConversation m_Action;
    std::map<std::pair<std::string, std::uint16_t>, std::unique_ptr<Tuple>> m_Streams;
    std::vector<std::unique_ptr<ConversationElement>> m_Elements;
};

} // namespace vq::test
