/*
 * Sends mail over SMTP through libcurl behind a few MAPI-style calls. MAPILogon tries the
 * credentials against the configured server and keeps them under a session handle; MAPISendMail
 * looks them up, checks the recipients, composes the whole message in memory and uploads it on a
 * connection of its own. SetMailServer has to succeed first, since both calls refuse to run
 * without a server. The server, the sessions and the handed-out buffers share one mutex, which is
 * let go before the network is used. The stop flag and the failure text belong to each thread
 * instead.
 */
#include "platform/mail/SimpleMail.h"

#include "platform/time/Clock.h"
#include "platform/time/FileTime.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <curl/curl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <vector>

namespace vq {
namespace {

// Both time-outs are long because curl_easy_setopt is variadic: it reads a long for these options,
// and an int would not be converted on the way.
constexpr long kConnectTimeoutMs = 10'000;
constexpr long kTransferTimeoutMs = 120'000;
constexpr std::size_t kMaxAddressLength = 254;
constexpr const char* kBoundary = "vorquel-part-boundary-7c1f";
constexpr const char* kNoTls = "the mail server offers no TLS: the password was not sent";
constexpr const char* kCertificateFailed = "the mail server's certificate could not be verified: ";

struct Credentials {
    std::string user;
    std::string password;
};

// Where mail goes, as the calls read it under the lock.
struct Server {
    std::string url;
    std::string from;
    std::string authorities;
};

// Everything the calls share; the event mail thread and the main thread both mail.
struct MailState {
    std::mutex mutex;
    Server server;
    std::map<LHANDLE, Credentials> sessions;
    // Handles start at 1, so that 0 can mean "no session" in lastSession and in MAPISendMail.
    LHANDLE nextSession = 1;
    LHANDLE lastSession = 0;
    // Blocks given out by MAPIResolveName and not yet freed; MAPIFreeBuffer accepts nothing that
    // is missing here.
    std::set<void*> buffers;
};

MailState& State() {
    static MailState state;
    return state;
}

// The library's global set-up must run once before any handle is made, and two threads may mail
// first at the same moment; call_once makes the later one wait until the set-up is done.
void InitialiseTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string StripAddressType(std::string address) {
    if (address.size() > 5 && strncasecmp(address.c_str(), "SMTP:", 5) == 0) address.erase(0, 5);
    return address;
}

std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make a 24-bit group, read out as four 6-bit digits. A short last group is filled
    // with zero bits and its unused digits become '=': "Ma" gives the group 0x4D6100, the values
    // 19, 22 and 4, and so "TWE=".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

// A header text on one line; anything beyond plain ASCII travels encoded.
std::string HeaderText(const char* text) {
    std::string value = text ? text : "";
    // Breaks become spaces before the ASCII test, so a subject can't end its header line early and
    // start another one, and a tab or break alone doesn't cause encoding. "Hi\nthere" goes out as
    // "Hi there".
    for (char& c : value)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E) return "=?UTF-8?B?" + Base64(value) + "?=";
    return value;
}

// Lines end in CRLF whatever the caller used; leading dots are left to the transport, which
// doubles them on the wire.
std::string CrlfText(const char* text) {
    // A lone CR, a lone LF and a CRLF pair each become one CRLF: "a\rb\n" gives "a\r\nb\r\n".
    // Looking at p[1] stays within the text, since after a CR there is at least the terminator.
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\r') {
            out += "\r\n";
            if (p[1] == '\n') ++p;
        } else if (*p == '\n') {
            out += "\r\n";
        } else {
            out += *p;
        }
    }
    // The closing CRLF is needed by BuildMessage, which puts a part boundary straight after the
    // body, and a boundary counts only at the start of a line. A null or empty text thus becomes a
    // single CRLF.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

std::string DateHeader() {
    // The names are spelled out here because the header needs the English ones whatever locale the
    // program runs in.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The clock counts ticks from the file time epoch; taking off the Unix epoch's tick count and
    // dividing by the ticks in a second gives the time_t that gmtime_r expects. UTC matches the
    // fixed "+0000" below.
    const std::time_t now = std::time_t((CurrentClock().FileTimeNow() - UnixEpochTicks) / TicksPerSecond);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// The recipients list is what the server is told to deliver to; the two texts are merely what
// readers see in the headers.
struct Envelope {
    std::vector<std::string> recipients;
    std::string to, cc;
};

// Stops at the first bad recipient, so one wrong address fails the whole mail. The envelope may be
// partly filled by then, and the caller has to drop it.
ULONG CollectRecipients(const MapiMessage& message, Envelope& envelope) {
    if (message.nRecipCount == 0 || !message.lpRecips) return MAPI_E_INVALID_RECIPS;
    for (ULONG i = 0; i < message.nRecipCount; ++i) {
        const MapiRecipDesc& recipient = message.lpRecips[i];
        // The address wins over the name; with neither, the empty text fails the check below.
        const char* given = recipient.lpszAddress ? recipient.lpszAddress : recipient.lpszName;
        const std::string address = StripAddressType(given ? given : "");
        if (!IsMailAddress(address)) return MAPI_E_UNKNOWN_RECIPIENT;
        std::string* header = nullptr;
        switch (recipient.ulRecipClass) {
        case MAPI_TO: header = &envelope.to; break;
        case MAPI_CC: header = &envelope.cc; break;
        // A blind copy is added to the delivery list but to no header, which keeps it hidden from
        // the other readers.
        case MAPI_BCC: break;
        default: return MAPI_E_BAD_RECIPTYPE;
        }
        if (header) *header += (header->empty() ? "" : ", ") + address;
        envelope.recipients.push_back(address);
    }
    return SUCCESS_SUCCESS;
}

// Adds one MIME part per file to a text that must already end in CRLF. Each file is read whole
// into memory, and one that can't be opened fails the mail. The closing boundary is left to
// BuildMessage.
ULONG AppendAttachments(const MapiMessage& message, std::string& text) {
    for (ULONG i = 0; i < message.nFileCount; ++i) {
        const MapiFileDesc& file = message.lpFiles[i];
        if (!file.lpszPathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
        std::ifstream in(file.lpszPathName, std::ios::binary);
        if (!in) return MAPI_E_ATTACHMENT_NOT_FOUND;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Without a file name the path serves, cut after its last slash: "/tmp/a.txt" is offered
        // as "a.txt".
        std::string name = file.lpszFileName ? file.lpszFileName : file.lpszPathName;
        if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
        std::string safeName;
        // A quote or backslash would end or alter the quoted file name, and a control character
        // could break the header line, so each turns into an underscore.
        for (char c : name) safeName += (c == '"' || c == '\\' || uint8_t(c) < 0x20) ? '_' : c;
        text += std::string("--") + kBoundary + "\r\nContent-Type: application/octet-stream\r\n" +
                "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + safeName +
                "\"\r\n\r\n";
        const std::string encoded = Base64(bytes);
        // MIME limits encoded lines to 76 characters. 100 bytes encode to 136 characters, sent as
        // lines of 76 and 60; an empty file adds no line at all.
        for (std::size_t at = 0; at < encoded.size(); at += 76) text += encoded.substr(at, 76) + "\r\n";
    }
    return SUCCESS_SUCCESS;
}

// Without files the text is a single plain part; with files it is a multipart with the body first.
// On an error the text is left half built and must not be sent.
ULONG BuildMessage(const MapiMessage& message, const std::string& from, const Envelope& envelope,
                   std::string& text) {
    text = "Date: " + DateHeader() + "\r\nFrom: " + from + "\r\n";
    if (!envelope.to.empty()) text += "To: " + envelope.to + "\r\n";
    if (!envelope.cc.empty()) text += "Cc: " + envelope.cc + "\r\n";
    text += "Subject: " + HeaderText(message.lpszSubject) + "\r\nMIME-Version: 1.0\r\n";
    const std::string body = CrlfText(message.lpszNoteText);
    const std::string plain = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n";
    if (message.nFileCount == 0) {
        text += plain + "\r\n" + body;
        return SUCCESS_SUCCESS;
    }
    if (!message.lpFiles) return MAPI_E_ATTACHMENT_NOT_FOUND;
    text += std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"\r\n\r\n--" + kBoundary +
            "\r\n" + plain + "\r\n" + body;
    if (ULONG result = AppendAttachments(message, text); result != SUCCESS_SUCCESS) return result;
    text += std::string("--") + kBoundary + "--\r\n";
    return SUCCESS_SUCCESS;
}

// Refers to the message text without copying it, so the text has to outlive the transfer. The
// offset never passes the text's size.
struct Upload {
    const std::string& text;
    std::size_t offset = 0;
};

// Hands out the next piece, as much as the buffer has room for. A 10-byte text read through a
// 4-byte buffer goes out as 4, 4 and 2 bytes; the 0 after that tells the library the message is
// complete.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t room = size * count;
    const std::size_t left = upload->text.size() - upload->offset;
    const std::size_t taken = left < room ? left : room;
    std::memcpy(buffer, upload->text.data() + upload->offset, taken);
    upload->offset += taken;
    return taken;
}

// Read when a transfer is opened, so a flag set later affects the thread's next call and not a
// running one.
thread_local const std::atomic<bool>* tStopFlag = nullptr;
thread_local std::string tFailureText;

// A non-zero answer makes the library give up with CURLE_ABORTED_BY_CALLBACK, which ResultOf
// reports as MAPI_E_USER_ABORT.
int StopIfAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Keeps the error buffer together with the handle that writes into it. OpenTransfer puts both on
// the heap, so the buffer's address holds for as long as the handle lives.
struct Transfer {
    std::unique_ptr<CURL, CurlDeleter> curl;
    char error[CURL_ERROR_SIZE] = {};
};

// On smtp:// a password waits for STARTTLS, and a server that cannot take it gets none; without
// a password TLS is still used when offered. smtps:// is TLS from the first byte. The library's
// certificate and host name checks stay on in every case.
void ApplyTls(CURL* curl, const Server& server, const Credentials& credentials) {
    if (server.url.rfind("smtp://", 0) == 0)
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         credentials.user.empty() ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    if (server.authorities.empty()) return;
    // With the copy flag the library keeps its own bytes, so the blob needn't outlive this call.
    curl_blob blob{const_cast<char*>(server.authorities.data()), server.authorities.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    // Clearing the directory stops the system's certificates from being accepted beside the given
    // ones.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
}

// Prepares what a logon and a mail have in common; the caller adds its own request and performs
// it. Answers null when the library can't make a handle.
std::unique_ptr<Transfer> OpenTransfer(const Server& server, const Credentials& credentials) {
    InitialiseTransport();
    auto transfer = std::make_unique<Transfer>();
    transfer->curl.reset(curl_easy_init());
    CURL* const curl = transfer->curl.get();
    if (!curl) return nullptr;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(curl, CURLOPT_URL, server.url.c_str());
    // Keeps the library from using signals for its time-outs, which doesn't work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTransferTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (tStopFlag) {
        // Called about once a second while the server is silent, not only when bytes move.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopIfAsked);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(tStopFlag));
    }
    // The user name decides: a password without one is ignored, and the session then mails without
    // logging in.
    if (!credentials.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentials.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials.password.c_str());
    }
    ApplyTls(curl, server, credentials);
    return transfer;
}

// The server's refusal of a recipient is the recipient's fault; anything else is the transport's.
// A refusal the user must act on is also put in words.
ULONG ResultOf(const Transfer& transfer, CURLcode code) {
    CURL* const curl = transfer.curl.get();
    if (code == CURLE_USE_SSL_FAILED) tFailureText = kNoTls;
    if (code == CURLE_PEER_FAILED_VERIFICATION)
        tFailureText =
            kCertificateFailed + std::string(transfer.error[0] ? transfer.error : curl_easy_strerror(code));
    if (code == CURLE_OK) return SUCCESS_SUCCESS;
    if (code == CURLE_ABORTED_BY_CALLBACK) return MAPI_E_USER_ABORT;
    if (code == CURLE_LOGIN_DENIED) return MAPI_E_LOGIN_FAILURE;
    if (code == CURLE_OUT_OF_MEMORY) return MAPI_E_INSUFFICIENT_MEMORY;
    // Stays 0 when no reply came, so a broken connection isn't taken for a refused recipient.
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    if (code == CURLE_SEND_ERROR && (response == 550 || response == 551 || response == 553 || response == 501))
        return MAPI_E_UNKNOWN_RECIPIENT;
    return MAPI_E_FAILURE;
}

// Claims all the bytes, because a smaller count would make the library fail the transfer. Without
// this callback the server's reply would be printed to standard output.
std::size_t DiscardOutput(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

} // namespace

// The refused characters include spaces, line breaks, commas and angle brackets, so an accepted
// address can go between "<" and ">" or into a header list without escaping. Text beyond ASCII is
// refused as well.
bool IsMailAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    const auto at = address.find('@');
    if (at == 0 || at == std::string::npos || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string::npos) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F || std::strchr("<>()[],;:\"\\", c)) return false;
    // The part after '@' can't be empty here, which front() and back() rely on. "a@b" passes;
    // "a@.b" and "a@b..c" don't.
    const std::string domain = address.substr(at + 1);
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string::npos;
}

void SetMailStopFlag(const std::atomic<bool>* stop) {
    tStopFlag = stop;
}

// A malformed value also drops the earlier server, so later mail fails instead of going to the old
// one. The certificate authorities are left alone.
bool SetMailServer(const std::string& url, const std::string& from) {
    MailState& state = State();
    std::lock_guard lock(state.mutex);
    const bool schemeOk = url.rfind("smtp://", 0) == 0 || url.rfind("smtps://", 0) == 0;
    const std::size_t hostStart = url.find("://") + 3;
    if (!schemeOk || url.size() <= hostStart || HasLineBreak(url) || !IsMailAddress(from)) {
        state.server.url.clear();
        state.server.from.clear();
        return false;
    }
    state.server.url = url;
    state.server.from = from;
    return true;
}

void SetMailCertificateAuthorities(const std::string& pem) {
    MailState& state = State();
    std::lock_guard lock(state.mutex);
    state.server.authorities = pem;
}

std::string MailFailureText() {
    return tFailureText;
}

bool MailTransportAvailable() {
    InitialiseTransport();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    for (const char* const* protocol = info ? info->protocols : nullptr; protocol && *protocol; ++protocol)
        if (std::strcmp(*protocol, "smtp") == 0) return true;
    return false;
}

// Runs in three steps: copy the server under the lock, try it without the lock, then take the lock
// again to record the session. Other threads thus aren't held up by a slow server, and a failed
// try leaves no session behind.
ULONG MAPILogon(ULONG, const char* profileName, const char* password, ULONG, ULONG, LHANDLE* session) {
    if (!session) return MAPI_E_FAILURE;
    *session = 0;
    tFailureText.clear();
    MailState& state = State();
    std::unique_lock lock(state.mutex);
    if (state.server.url.empty()) return MAPI_E_LOGIN_FAILURE;
    const Server server = state.server;
    lock.unlock();

    Credentials credentials{profileName ? profileName : "", password ? password : ""};
    auto transfer = OpenTransfer(server, credentials);
    if (!transfer) return MAPI_E_INSUFFICIENT_MEMORY;
    CURL* const curl = transfer->curl.get();
    // A harmless command proves the server answers and takes the credentials.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardOutput);
    const ULONG result = ResultOf(*transfer, curl_easy_perform(curl));
    // A general failure is reported as a failed logon, while more exact results such as a user
    // abort pass unchanged.
    if (result != SUCCESS_SUCCESS) return result == MAPI_E_FAILURE ? MAPI_E_LOGIN_FAILURE : result;

    lock.lock();
    const LHANDLE handle = state.nextSession++;
    state.sessions.emplace(handle, std::move(credentials));
    state.lastSession = handle;
    *session = handle;
    return SUCCESS_SUCCESS;
}

// Touches no connection, as none outlives the call that opened it. After the latest session ends,
// mail without a handle goes without credentials; it doesn't fall back to an older session.
ULONG MAPILogoff(LHANDLE session, ULONG, ULONG, ULONG) {
    MailState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.sessions.erase(session) == 0) return MAPI_E_INVALID_SESSION;
    if (state.lastSession == session) state.lastSession = 0;
    return SUCCESS_SUCCESS;
}

// Checks the message, server, session, recipients and attachments before a transfer is opened, so
// a mistake in any of them costs no network traffic.
ULONG MAPISendMail(LHANDLE session, ULONG, const MapiMessage* message, ULONG, ULONG) {
    tFailureText.clear();
    if (!message) return MAPI_E_INVALID_MESSAGE;
    MailState& state = State();
    std::unique_lock lock(state.mutex);
    if (state.server.url.empty()) return MAPI_E_FAILURE;
    // Handle 0 picks the latest logon. If there is none either, the credentials stay empty and the
    // mail goes without a login.
    const LHANDLE used = session ? session : state.lastSession;
    Credentials credentials;
    if (used) {
        auto found = state.sessions.find(used);
        if (found == state.sessions.end()) return MAPI_E_INVALID_SESSION;
        credentials = found->second;
    }
    const Server server = state.server;
    lock.unlock();

    Envelope envelope;
    if (ULONG result = CollectRecipients(*message, envelope); result != SUCCESS_SUCCESS) return result;
    std::string text;
    if (ULONG result = BuildMessage(*message, server.from, envelope, text); result != SUCCESS_SUCCESS)
        return result;

    auto transfer = OpenTransfer(server, credentials);
    if (!transfer) return MAPI_E_INSUFFICIENT_MEMORY;
    CURL* const curl = transfer->curl.get();
    std::unique_ptr<curl_slist, ListDeleter> recipients;
    for (const std::string& address : envelope.recipients) {
        curl_slist* longer = curl_slist_append(recipients.get(), ("<" + address + ">").c_str());
        if (!longer) return MAPI_E_INSUFFICIENT_MEMORY;
        // Appending returns the head of the list, normally the one already held, and resetting to
        // it directly would free the list in use. When it fails the old list is still owned here
        // and gets freed on return.
        recipients.release();
        recipients.reset(longer);
    }
    const std::string sender = "<" + server.from + ">";
    // The library keeps plain pointers to this record and to the recipient list, so both must live
    // until the transfer has been performed.
    Upload upload{text};
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    return ResultOf(*transfer, curl_easy_perform(curl));
}

// Consults no address book: the name resolves only if it is itself an address, which then serves
// as both name and address.
ULONG MAPIResolveName(LHANDLE, ULONG, const char* name, ULONG, ULONG, MapiRecipDesc** recipient) {
    if (!recipient) return MAPI_E_FAILURE;
    *recipient = nullptr;
    const std::string address = StripAddressType(name ? name : "");
    if (!IsMailAddress(address)) return MAPI_E_UNKNOWN_RECIPIENT;
    // One block holds the record and its two texts, so one free releases all of it.
    const std::size_t size = sizeof(MapiRecipDesc) + 2 * (address.size() + 1);
    void* block = std::calloc(1, size);
    if (!block) return MAPI_E_INSUFFICIENT_MEMORY;
    auto* record = new (block) MapiRecipDesc;
    char* texts = static_cast<char*>(block) + sizeof(MapiRecipDesc);
    std::memcpy(texts, address.c_str(), address.size() + 1);
    std::memcpy(texts + address.size() + 1, address.c_str(), address.size() + 1);
    record->lpszName = texts;
    record->lpszAddress = texts + address.size() + 1;
    MailState& state = State();
    std::lock_guard lock(state.mutex);
    state.buffers.insert(block);
    *recipient = record;
    return SUCCESS_SUCCESS;
}

// Null counts as already freed. A second call with the same pointer fails, since the first one
// took it out of the set.
ULONG MAPIFreeBuffer(void* buffer) {
    if (!buffer) return SUCCESS_SUCCESS;
    MailState& state = State();
    std::lock_guard lock(state.mutex);
    // Only what this interface handed out is freed; anything else would corrupt the heap.
    if (state.buffers.erase(buffer) == 0) return MAPI_E_FAILURE;
    std::free(buffer);
    return SUCCESS_SUCCESS;
}

} // namespace vq
