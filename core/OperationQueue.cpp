/*
 * Runs operations on a private thread pool. Adding work appends it to m_waiting and starts as many
 * drain() workers as the limit allows; a worker moves an operation to m_running, runs it with the
 * mutex released, then takes it off again. One mutex guards both lists, the worker count, the
 * limit and the niceness, and it is not recursive, so no foreign code may run while it is held.
 * m_changed is signalled when work ends or is dropped, which is what wakes a thread waiting for an
 * idle queue.
 */
#include "core/OperationQueue.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// On Linux a nice value belongs to one thread, named by its id.
std::optional<int> threadNice() {
    // getpriority can return -1 as a real nice value, so only errno tells a failure apart, and it
    // must be cleared first.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    return errno == 0 ? std::optional(nice) : std::nullopt;
}

// Once per worker thread: a pool's threads serve only its queue.
void takeNice(int nice) {
    // INT_MIN is no nice value, so a thread's first call always reaches setpriority; later calls
    // do so only when the value changes.
    thread_local int taken = INT_MIN;
    if (std::exchange(taken, nice) != nice)
        setpriority(PRIO_PROCESS, id_t(gettid()), nice);
}

} // namespace

OperationQueue::OperationQueue(const QString &name, int maxConcurrentOperationCount)
    : m_name(name), m_max(maxConcurrentOperationCount) {
    if (m_max != defaultMaxConcurrentOperationCount)
        m_max = std::max(1, m_max);
    m_pool.setMaxThreadCount(effectiveMaxLocked());
}

// Workers hold a bare pointer to this queue, so the members must outlive them. Cancelling first
// keeps the wait down to the operations already running.
OperationQueue::~OperationQueue() {
    cancelAllOperations();
    m_pool.waitForDone();
}

QString OperationQueue::name() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

void OperationQueue::setName(const QString &name) {
    std::lock_guard lock(m_mutex);
    m_name = name;
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(m_mutex);
    return m_max;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::lock_guard lock(m_mutex);
    m_max = count == defaultMaxConcurrentOperationCount ? count : std::max(1, count);
    // A higher limit needs new workers for operations already waiting. After a lower one, surplus
    // workers leave in drain() once their current operation ends.
    m_pool.setMaxThreadCount(effectiveMaxLocked());
    startWorkersLocked();
}

void OperationQueue::setWorkerNiceness(int raise) {
    const std::optional<int> nice = threadNice();
    std::lock_guard lock(m_mutex);
    // 19 is the highest nice value: from 10, a raise of 15 gives 19. If the reading failed, the
    // earlier setting stays.
    if (nice)
        m_workerNice = std::min(*nice + raise, 19);
}

int OperationQueue::effectiveMaxLocked() const {
    return m_max == defaultMaxConcurrentOperationCount ? std::max(1, QThread::idealThreadCount()) : m_max;
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block) {
    auto operation = std::make_shared<Operation>([block = std::move(block)](Operation &) {
        if (block)
            block();
    });
    addOperation(operation);
    return operation;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation> &operation) {
    // The claim is an atomic exchange, so when two threads add the same operation only one gets
    // past this line.
    if (!operation || !operation->claim())
        return;
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(operation);
    startWorkersLocked();
}

void OperationQueue::startWorkersLocked() {
    const int max = effectiveMaxLocked();
    // At most one new worker per waiting operation: with a limit of 4, one worker active and two
    // operations waiting, two workers start. They are counted here, not when their thread begins,
    // or a second call in between would start too many.
    auto waitingWithoutWorker = static_cast<qsizetype>(m_waiting.size());
    while (m_workers < max && waitingWithoutWorker > 0) {
        ++m_workers;
        --waitingWithoutWorker;
        m_pool.start([this] { drain(); });
    }
}

// One worker: takes waiting operations one after another until none is left.
void OperationQueue::drain() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The worker count drops under the same lock that saw the empty list, so an operation
        // added right afterwards finds room for a new worker.
        if (m_waiting.empty() || m_workers > effectiveMaxLocked()) {
            --m_workers;
            m_changed.notify_all();
            return;
        }
        std::shared_ptr<Operation> operation = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running.push_back(operation);
        const std::optional<int> nice = m_workerNice;
        lock.unlock();
        if (nice)
            takeNice(*nice);
        operation->run();
        lock.lock();
        // The entry is always found: only the worker that added it removes it.
        m_running.erase(std::find(m_running.begin(), m_running.end(), operation));
        lock.unlock();
        // The last reference may run destructors of captured objects: not under the lock.
        operation.reset();
        lock.lock();
        m_changed.notify_all();
    }
}

void OperationQueue::cancelRunningOperations() {
    std::lock_guard lock(m_mutex);
    for (const auto &operation : m_running)
        operation->cancel();
}

void OperationQueue::cancelAllOperations() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(m_mutex);
        // Once swapped out under the lock, these operations can't be taken by a worker. They are
        // finished after unlocking because that destroys their blocks, and with them the captured
        // objects.
        dropped.swap(m_waiting);
        for (const auto &operation : m_running)
            operation->cancel();
    }
    for (const auto &operation : dropped) {
        operation->cancel();
        operation->finishWithoutRunning();
    }
    m_changed.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_mutex);
    // An operation calling this would wait for ever, as its own entry stays in m_running until it
    // returns.
    m_changed.wait(lock, [this] { return m_waiting.empty() && m_running.empty(); });
}

qsizetype OperationQueue::operationCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<qsizetype>(m_waiting.size() + m_running.size());
}
