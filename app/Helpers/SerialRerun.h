#pragma once

#include <atomic>
#include <functional>
#include <memory>

class Operation;
class OperationQueue;

// A job run on a serial queue one run at a time: a request while a run goes on asks for one
// more run after it; requests while that one waits are merged into it.
class SerialRerun {
public:
    using Job = std::function<void(const Operation &)>;

    // `queue` runs one operation at a time and outlives this object's runs.
    SerialRerun(OperationQueue &queue, Job job);

    // Any thread.
    void request();

private:
    OperationQueue &m_queue;
    Job m_job;
    std::shared_ptr<std::atomic<bool>> m_waiting = std::make_shared<std::atomic<bool>>(false);
};
