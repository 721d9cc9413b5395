/*
 * Drives the mail calls end to end against local SMTP sinks and compares return codes, failure
 * texts and the sessions each sink recorded. The server, the sender and the trusted authorities
 * are set apart from any logon handle, so a test sets them first, and the fixture clears them
 * afterwards. A logon and a mail each open a connection of their own, so their order in Sessions()
 * is the order of the calls. Several tests count those sessions to prove that a refused call sent
 * nothing.
 */
#include "platform/mail/SimpleMail.h"

#include "tests/support/SmtpSink.h"
#include "tests/support/TlsSmtpSink.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vq {
namespace {

// Leaves what can be compared with a fixed list: EHLO lines are dropped, and so is the mail
// content, which the sink records as one entry with line breaks inside. Searching backwards from
// position 0 can match only at the start, so rfind serves as a prefix test.
std::vector<std::string> Commands(const std::vector<std::string>& session) {
    std::vector<std::string> commands;
    for (const auto& line : session)
        if (line.rfind("EHLO", 0) != 0 && line.find("\r\n") == std::string::npos) commands.push_back(line);
    return commands;
}

// Matches on the prefix alone, so any AUTH mechanism counts.
bool HasAuth(const std::vector<std::string>& session) {
    return std::any_of(session.begin(), session.end(),
                       [](const std::string& line) { return line.rfind("AUTH", 0) == 0; });
}

// Gives the position of the first line with the prefix, or -1 when there is none. Since -1 is less
// than every real position, comparing two results for order does not prove that the first line
// exists.
std::ptrdiff_t IndexOf(const std::vector<std::string>& session, const std::string& prefix) {
    const auto found = std::find_if(session.begin(), session.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found == session.end() ? -1 : found - session.begin();
}

// This is the whole text expected, while the certificate text below is only a beginning that the
// reason follows.
const std::string kNoTls = "the mail server offers no TLS: the password was not sent";
const std::string kCertificate = "the mail server's certificate could not be verified: ";

// A port nothing listens on.
std::string ClosedUrl() {
    // The URL is built before the sink is destroyed on return, so the caller gets the address of a
    // port that has just been given up.
    test::SmtpSink gone;
    return gone.Url();
}

class SimpleMailTest : public testing::Test {
protected:
    // These settings outlast the test's own objects and would otherwise point the next test at a
    // sink that is gone.
    void TearDown() override {
        SetMailServer("", "");
        SetMailCertificateAuthorities("");
    }

    // Sends one mail with a visible and a blind recipient. With the default handle of 0 the mail
    // belongs to no named session. The message and its recipients live on the stack, so they exist
    // only for the duration of the call.
    ULONG Send(const char* to, const char* body = "hello\n", LHANDLE session = 0) {
        MapiRecipDesc recipients[2];
        recipients[0].ulRecipClass = MAPI_TO;
        recipients[0].lpszAddress = const_cast<char*>(to);
        recipients[1].ulRecipClass = MAPI_BCC;
        recipients[1].lpszAddress = const_cast<char*>("SMTP:hidden@y.z");
        MapiMessage message;
        // The line break would start a second header if it were passed on as it is, so every mail
        // sent here carries the attempt along.
        message.lpszSubject = const_cast<char*>("Alarm\r\nBcc: evil@x.y");
        message.lpszNoteText = const_cast<char*>(body);
        message.nRecipCount = 2;
        message.lpRecips = recipients;
        return MAPISendMail(session, 0, &message, 0, 0);
    }
};

TEST_F(SimpleMailTest, AMailCarriesItsEnvelopeHeadersAndBodyAsSent) {
    test::SmtpSink sink;
    ASSERT_TRUE(SetMailServer(sink.Url(), "monitor@example.org"));
    ASSERT_TRUE(MailTransportAvailable());
    // Starts at 0 so that the check for a nonzero handle shows that the logon filled it in.
    LHANDLE session = 0;
    ASSERT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), SUCCESS_SUCCESS);
    EXPECT_NE(session, 0u);
    // The body mixes a bare line feed, a leading dot, a full line end and a last line without one,
    // to show each being brought into wire form.
    EXPECT_EQ(Send("a@b.c", "first\n.dot line\r\nlast"), SUCCESS_SUCCESS);
    EXPECT_EQ(Send("SMTP:d@e.f"), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);

    const auto sessions = sink.Sessions();
    ASSERT_EQ(sessions.size(), 3u);
    // A logon alone talks to the server but carries no mail: a NOOP, then QUIT.
    EXPECT_EQ(Commands(sessions[0]), (std::vector<std::string>{"NOOP", "QUIT"}));
    // The blind recipient gets its RCPT like the other, and its "SMTP:" prefix is gone from the
    // address.
    EXPECT_EQ(Commands(sessions[1]), (std::vector<std::string>{"MAIL FROM:<monitor@example.org>", "RCPT TO:<a@b.c>",
                                                               "RCPT TO:<hidden@y.z>", "DATA", "QUIT"}));
    // The entries are EHLO at 0, MAIL at 1, two RCPT at 2 and 3, DATA at 4, and so the content at
    // 5.
    const std::string& content = sessions[1][5];
    // The leading line break in the searched text makes sure that the header starts a line of its
    // own.
    EXPECT_NE(content.find("\r\nFrom: monitor@example.org\r\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\r\nTo: a@b.c\r\n"), std::string::npos);
    // Carriage return and line feed each became one space, hence the two spaces, and the text
    // stays within the subject.
    EXPECT_NE(content.find("\r\nSubject: Alarm  Bcc: evil@x.y\r\n"), std::string::npos);
    EXPECT_EQ(content.find("hidden"), std::string::npos) << "a blind copy shows in no header";
    // Adding 4 steps over the empty line that ends the headers. The bare line feed came out as a
    // full line end, and the last line gained one.
    EXPECT_EQ(content.substr(content.find("\r\n\r\n") + 4), "first\r\n..dot line\r\nlast\r\n")
        << "leading dots are doubled on the wire";
}

TEST_F(SimpleMailTest, CredentialsAreOfferedOnlyWhenAUserIsGiven) {
    const test::TestAuthority authority("Vorquel test authority");
    SetMailCertificateAuthorities(authority.Pem());
    const auto secure = test::TlsSmtpSink(test::SmtpSink::Tls::kStartTls, authority);
    // The sink must offer TLS here, because a password is not sent without it.
    test::SmtpSink& sink = *secure;
    ASSERT_TRUE(SetMailServer(sink.Url(), "monitor@example.org"));
    LHANDLE anonymous = 0, named = 0;
    // Empty strings count as no user, just as null pointers do.
    ASSERT_EQ(MAPILogon(0, "", "", 0, 0, &anonymous), SUCCESS_SUCCESS);
    ASSERT_EQ(MAPILogon(0, "user", "secret", 0, 0, &named), SUCCESS_SUCCESS);
    // The named logon came after the anonymous one, so its credentials are those expected in the
    // third session.
    EXPECT_EQ(Send("a@b.c"), SUCCESS_SUCCESS) << "without a handle the last logon's credentials go";
    const auto sessions = sink.Sessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_FALSE(HasAuth(sessions[0]));
    EXPECT_TRUE(HasAuth(sessions[1]));
    const std::string plain = "AHMyIYPRs7KhncL7"; // "\0user\0secret"
    // Searches within every line, so it does not matter whether the credentials follow AUTH on the
    // same line or come on the next.
    EXPECT_NE(std::find_if(sessions[2].begin(), sessions[2].end(),
                           [&](const std::string& line) { return line.find(plain) != std::string::npos; }),
              sessions[2].end());
    EXPECT_TRUE(HasAuth(sessions[2]));
    MAPILogoff(anonymous, 0, 0, 0);
    MAPILogoff(named, 0, 0, 0);
    // The first logoff ended the handle, so a repeated one is refused.
    EXPECT_EQ(MAPILogoff(named, 0, 0, 0), MAPI_E_INVALID_SESSION);
}

TEST_F(SimpleMailTest, RefusalsAndBadInputGiveTheirCodes) {
    // The sink turns down this one recipient, although the address is well formed.
    test::SmtpSink sink({"<nobody@b.c>"});
    ASSERT_TRUE(SetMailServer(sink.Url(), "monitor@example.org"));
    // The server's refusal and a malformed address give the same code. Only the session count
    // tells them apart: this one reached the sink, those below do not.
    EXPECT_EQ(Send("nobody@b.c"), MAPI_E_UNKNOWN_RECIPIENT);
    EXPECT_EQ(sink.Sessions().size(), 1u);
    for (const char* bad : {"a@b.c\r\nBcc: x@y.z", "a b@c.d", "@b.c", "a@", "a@b@c", "<a@b.c>", "a@b..c", ""})
        EXPECT_EQ(Send(bad), MAPI_E_UNKNOWN_RECIPIENT) << bad;
    EXPECT_EQ(sink.Sessions().size(), 1u) << "nothing is sent for a malformed address";
    EXPECT_EQ(MAPISendMail(0, 0, nullptr, 0, 0), MAPI_E_INVALID_MESSAGE);
    EXPECT_EQ(Send("a@b.c", "x", 12345), MAPI_E_INVALID_SESSION);

    ASSERT_TRUE(SetMailServer(ClosedUrl(), "monitor@example.org"));
    // Starts at a nonzero value so that the check for 0 shows that a failed logon clears the
    // handle.
    LHANDLE session = 7;
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), MAPI_E_LOGIN_FAILURE);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(Send("a@b.c"), MAPI_E_FAILURE);
    EXPECT_EQ(MailFailureText(), "") << "a server that is not there needs no words beyond the code";

    // One fault each: a foreign scheme, no host, a line break in the URL, and a space in the
    // sender.
    for (const auto& [url, from] : std::vector<std::pair<std::string, std::string>>{
             {"http://127.0.0.1", "a@b.c"}, {"smtp://", "a@b.c"}, {"smtp://h\r\nx", "a@b.c"}, {"smtp://h", "a b"}})
        EXPECT_FALSE(SetMailServer(url, from)) << url;
    // The refused settings have left no server behind that a logon could reach.
    EXPECT_EQ(MAPILogon(0, nullptr, nullptr, 0, 0, &session), MAPI_E_LOGIN_FAILURE);
}

// A password goes only inside TLS whose certificate and name check out against the authorities
// trusted; a server that cannot give that gets no AUTH at all, and the refusal says why. Mail
// without a password uses TLS where offered and still goes where it is not; once offered, TLS
// is held to the same certificate check.
TEST_F(SimpleMailTest, APasswordTravelsOnlyInsideVerifiedTls) {
    using Tls = test::SmtpSink::Tls;
    const test::TestAuthority trusted("Vorquel test authority");
    // Only the first authority is installed as trusted, so certificates issued by this one must
    // fail.
    const test::TestAuthority stranger("Another authority");
    SetMailCertificateAuthorities(trusted.Pem());
    // A null issuer selects a sink without a certificate, and a null user a logon without a
    // password. The failure field holds the expected beginning of the text.
    struct Case {
        const char* what;
        Tls tls;
        const test::TestAuthority* issuer;
        const char* names;
        const char* user;
        ULONG result;
        std::string failure;
    };
    // The certificate has to name the address the client connects to. A trusted certificate for
    // another host name is refused.
    const char* here = "IP:127.0.0.1";
    const Case cases[] = {
        {"no TLS, password", Tls::kNone, nullptr, "", "user", MAPI_E_LOGIN_FAILURE, kNoTls},
        {"no TLS, no password", Tls::kNone, nullptr, "", nullptr, SUCCESS_SUCCESS, ""},
        {"STARTTLS refused, password", Tls::kRefused, nullptr, "", "user", MAPI_E_LOGIN_FAILURE, kNoTls},
        {"STARTTLS refused, no password", Tls::kRefused, nullptr, "", nullptr, SUCCESS_SUCCESS, ""},
        {"STARTTLS, password", Tls::kStartTls, &trusted, here, "user", SUCCESS_SUCCESS, ""},
        {"STARTTLS, no password", Tls::kStartTls, &trusted, here, nullptr, SUCCESS_SUCCESS, ""},
        {"STARTTLS, other authority", Tls::kStartTls, &stranger, here, "user", MAPI_E_LOGIN_FAILURE,
         kCertificate},
        {"STARTTLS, other authority, no password", Tls::kStartTls, &stranger, here, nullptr,
         MAPI_E_LOGIN_FAILURE, kCertificate},
        {"STARTTLS, other host", Tls::kStartTls, &trusted, "DNS:mail.example.org", "user",
         MAPI_E_LOGIN_FAILURE, kCertificate},
        {"smtps, password", Tls::kImplicit, &trusted, here, "user", SUCCESS_SUCCESS, ""},
        {"smtps, other authority", Tls::kImplicit, &stranger, here, "user", MAPI_E_LOGIN_FAILURE,
         kCertificate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sink = c.issuer ? test::TlsSmtpSink(c.tls, *c.issuer, c.names)
                                   : std::make_unique<test::SmtpSink>(c.tls, nullptr);
        ASSERT_TRUE(SetMailServer(sink->Url(), "monitor@example.org"));
        LHANDLE session = 0;
        // The password is passed in every case, but without a user no AUTH may follow.
        ASSERT_EQ(MAPILogon(0, c.user, "secret", 0, 0, &session), c.result);
        const std::string failure = MailFailureText();
        // Together the two checks demand an exact match for the empty and the no-TLS text, where
        // the lengths must be equal, and some added reason after the certificate text.
        EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure);
        EXPECT_EQ(failure.size() > c.failure.size(), c.failure == kCertificate)
            << failure << ": says what failed";
        if (c.result == SUCCESS_SUCCESS) {
            EXPECT_EQ(Send("a@b.c", "hello\n", session), SUCCESS_SUCCESS);
            MAPILogoff(session, 0, 0, 0);
        }
        const auto sessions = sink->Sessions();
        // A good logon is followed by one mail, which makes two sessions. A failed one leaves only
        // its own.
        ASSERT_EQ(sessions.size(), c.result == SUCCESS_SUCCESS ? 2u : 1u);
        for (const auto& lines : sessions) {
            EXPECT_EQ(HasAuth(lines), c.user && c.result == SUCCESS_SUCCESS) << testing::PrintToString(lines);
            if (c.tls == Tls::kStartTls && HasAuth(lines)) {
                EXPECT_LT(IndexOf(lines, "STARTTLS"), IndexOf(lines, "AUTH"))
                    << testing::PrintToString(lines);
            }
            if (c.tls == Tls::kStartTls && c.result == SUCCESS_SUCCESS) {
                // Needed beside the order check above, which would also hold with STARTTLS absent
                // at -1.
                EXPECT_GE(IndexOf(lines, "STARTTLS"), 0) << "TLS is used wherever offered";
            }
        }
        if (c.result == SUCCESS_SUCCESS) {
            EXPECT_GE(IndexOf(sessions[1], "DATA"), 0) << "the mail was delivered";
        }
    }
}

// The mail itself follows the same rule as the logon: a session's password never reaches a server
// that cannot take TLS, even one named after the logon.
TEST_F(SimpleMailTest, AMailWithAPasswordIsRefusedByAServerWithoutTls) {
    const test::TestAuthority authority("Vorquel test authority");
    SetMailCertificateAuthorities(authority.Pem());
    const auto secure = test::TlsSmtpSink(test::SmtpSink::Tls::kStartTls, authority);
    ASSERT_TRUE(SetMailServer(secure->Url(), "monitor@example.org"));
    // The logon succeeds over TLS first, so there is a password to carry along when the server
    // changes below.
    LHANDLE session = 0;
    ASSERT_EQ(MAPILogon(0, "user", "secret", 0, 0, &session), SUCCESS_SUCCESS);

    test::SmtpSink plain;
    ASSERT_TRUE(SetMailServer(plain.Url(), "monitor@example.org"));
    // The handle is 0, so the credentials of the open logon apply. A refused mail gives the
    // general failure code, not the login one.
    EXPECT_EQ(Send("a@b.c"), MAPI_E_FAILURE);
    EXPECT_EQ(MailFailureText(), kNoTls);
    const auto sessions = plain.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_FALSE(HasAuth(sessions[0]));
    EXPECT_EQ(IndexOf(sessions[0], "MAIL FROM"), -1) << "nothing of the mail went";

    // Going back shows that the refusal did not cost the logon its credentials.
    ASSERT_TRUE(SetMailServer(secure->Url(), "monitor@example.org"));
    EXPECT_EQ(Send("a@b.c"), SUCCESS_SUCCESS);
    EXPECT_EQ(MailFailureText(), "") << "a success leaves no words of an earlier failure";
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(SimpleMailTest, ResolvedNamesAreFreedOnlyByTheInterface) {
    MapiRecipDesc* recipient = nullptr;
    ASSERT_EQ(MAPIResolveName(0, 0, "SMTP:ops@example.org", 0, 0, &recipient), SUCCESS_SUCCESS);
    ASSERT_NE(recipient, nullptr);
    EXPECT_STREQ(recipient->lpszAddress, "ops@example.org");
    EXPECT_EQ(recipient->ulRecipClass, MAPI_TO);
    // Only a pointer that was handed out and not yet freed is accepted, so a stale one and the
    // address of a local variable both fail.
    EXPECT_EQ(MAPIFreeBuffer(recipient), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFreeBuffer(recipient), MAPI_E_FAILURE) << "a second free is refused";
    int local = 0;
    EXPECT_EQ(MAPIFreeBuffer(&local), MAPI_E_FAILURE);
    // The variable still holds the freed pointer here, so the null check shows that a failed call
    // resets it.
    EXPECT_EQ(MAPIResolveName(0, 0, "a@b.c\r\nBcc: x@y.z", 0, 0, &recipient), MAPI_E_UNKNOWN_RECIPIENT);
    EXPECT_EQ(recipient, nullptr);
}

} // namespace
} // namespace vq
