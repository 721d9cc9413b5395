/*
 * Forwards one name lookup to Simple MAPI outside any logged-on session, without parent window or
 * flags.
 */
#include "events/MailSession.h"

#include "platform/mail/SimpleMail.h"

namespace vq {

std::uint32_t MapiResolveName(const std::string& name, MapiRecipDesc** recipient) {
    return MAPIResolveName(0, 0, name.c_str(), 0, 0, recipient);
}

} // namespace vq
