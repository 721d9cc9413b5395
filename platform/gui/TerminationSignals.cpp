/*
 * Receives SIGINT and SIGTERM through a signalfd, so they are handled as ordinary events of the Qt
 * loop. Block has to come first, since an unblocked signal takes its usual action instead of
 * waiting in the descriptor. OnReadable hands the first signal to EndModalLoops and later ones to
 * m_Again.
 */
#include "platform/gui/TerminationSignals.h"

#include "platform/gui/ModalLoops.h"

#include <QSocketNotifier>
#include <csignal>
#include <utility>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vq {
namespace {

sigset_t TheSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void TerminationSignals::Block() {
    const sigset_t stopSignals = TheSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> close, std::function<void()> again)
    : m_Close(std::move(close)), m_Again(std::move(again)) {
    const sigset_t stopSignals = TheSignals();
    m_Descriptor = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_Descriptor < 0) return;
    m_Notifier = std::make_unique<QSocketNotifier>(m_Descriptor, QSocketNotifier::Read);
    QObject::connect(m_Notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
}

TerminationSignals::~TerminationSignals() {
    // The notifier goes first, so that Qt doesn't watch a closed descriptor.
    m_Notifier.reset();
    if (m_Descriptor >= 0) ::close(m_Descriptor);
    // The next program run in this process starts with loops that run as usual.
    if (m_Fired) ResetModalLoopEnding();
}

void TerminationSignals::OnReadable() {
    signalfd_siginfo info;
    int received = 0;
    while (::read(m_Descriptor, &info, sizeof info) == ssize_t(sizeof info))
        ++received;
    if (received == 0) return;
    if (!m_Fired) {
        m_Fired = true;
        EndModalLoops(m_Close);
        // If both signals are read together, one starts the close and the other still calls
        // m_Again.
        --received;
    }
    if (received > 0 && m_Again) m_Again();
}

} // namespace vq
