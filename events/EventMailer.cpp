/*
 * Queues mails under m_Mutex and sends them one by one on a worker thread. Post adds to m_Mails;
 * Run takes the front one out and calls Send with the lock released, so posting does not wait for
 * a transfer. Run and Flush both wait on m_Changed, hence notify_all rather than notify_one.
 */
#include "events/EventMailer.h"

#include "events/LogDoc.h"
#include "events/MailSession.h"
#include "platform/mail/SimpleMail.h"
#include "platform/thread/ThreadName.h"

namespace vq {
namespace {

constexpr int kRecipientUnresolved = 285;
constexpr int kSendFailed = 286;

} // namespace

// The thread starts at once; m_Thread is declared last so that the mutex, the queue and the flags
// Run uses exist by then.
EventMailer::EventMailer(MailSession& mail, const LogDoc& log)
    : m_App(mail), m_Log(log), m_Thread([this] { Run(); }) {}

EventMailer::~EventMailer() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
        m_Mails.clear();
    }
    // Emptying the queue does not end a transfer already running; this flag does, and without it
    // the join could wait out a slow server.
    m_Abort.store(true);
    m_Changed.notify_all();
    m_Thread.join();
}

void EventMailer::Post(EventMail mail) {
    {
        std::lock_guard lock(m_Mutex);
        m_Mails.push_back(std::move(mail));
    }
    m_Changed.notify_all();
}

void EventMailer::Flush() {
    std::unique_lock lock(m_Mutex);
    // m_Busy covers the mail Run has taken off the queue but not finished. Mails posted during the
    // wait count too, and a call made from within Send would never return.
    m_Changed.wait(lock, [this] { return m_Mails.empty() && !m_Busy; });
}

void EventMailer::Run() {
    NameCurrentThread("Event mail");
    SetMailStopFlag(&m_Abort);
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stop || !m_Mails.empty(); });
        if (m_Stop) return;
        EventMail mail = std::move(m_Mails.front());
        m_Mails.pop_front();
        m_Busy = true;
        lock.unlock();
        Send(mail);
        lock.lock();
        m_Busy = false;
        m_Changed.notify_all();
    }
}

void EventMailer::Send(const EventMail& mail) {
    if (!m_App.MapiLogon(mail.logon)) return;
    MapiRecipDesc* resolved = nullptr;
    if (MapiResolveName(mail.address, &resolved) != SUCCESS_SUCCESS) {
        m_Log.PostSystemEvent(kRecipientUnresolved, mail.address);
        m_App.MapiFreeBuffer(resolved);
        return;
    }
    MapiRecipDesc recipient;
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = resolved->lpszName;
    recipient.lpszAddress = resolved->lpszAddress;
    recipient.ulEIDSize = resolved->ulEIDSize;
    recipient.lpEntryID = resolved->lpEntryID;
    MapiMessage message;
    message.lpszSubject = const_cast<char*>(mail.subject.c_str());
    message.lpszNoteText = const_cast<char*>(mail.body.c_str());
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    const auto result = m_App.MapiSendMail(message);
    // The recipient borrows its pointers from resolved, so the buffer is freed only after the
    // send.
    m_App.MapiFreeBuffer(resolved);
    // A mail given up as the log goes is no failure to record.
    if (result != SUCCESS_SUCCESS && result != MAPI_E_USER_ABORT)
        m_Log.PostSystemEvent(kSendFailed, MailFailureText());
}

} // namespace vq
