#pragma once

#include "model/MapiCredentials.h"

#include <cstdint>
#include <string>

namespace vq {

struct MapiMessage;
struct MapiRecipDesc;

// Finds the recipient record of a mail address; free it with MailSession::MapiFreeBuffer.
std::uint32_t MapiResolveName(const std::string& name, MapiRecipDesc** recipient);

// The program's mail session, which the event mail thread shares: it logs on with the credentials
// it was handed with its mail, since it must not read the configuration.
class MailSession {
public:
    virtual ~MailSession() = default;

    // The session, logged on at the first call; 0 when mail cannot go.
    virtual std::uintptr_t MapiLogon(const MapiCredentials& credentials) = 0;
    virtual std::uint32_t MapiSendMail(const MapiMessage& message) = 0;
    virtual std::uint32_t MapiFreeBuffer(void* buffer) = 0;
};

} // namespace vq
