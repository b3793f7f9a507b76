#include "app/Helpers/SerialRerun.h"

#include "core/Operation.h"
#include "core/OperationQueue.h"

SerialRerun::SerialRerun(OperationQueue &queue, Job job) : m_queue(queue), m_job(std::move(job)) {}

void SerialRerun::request() {
    if (m_waiting->exchange(true))
        return;
    m_queue.addOperation(std::make_shared<Operation>([waiting = m_waiting, job = m_job](Operation &operation) {
        // From here on a request asks for the next run.
        waiting->store(false);
        job(operation);
    }));
}
