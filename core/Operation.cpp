#include "core/Operation.h"

#include "platform/Log.h"

#include <QString>

#include <exception>

namespace {
thread_local const Operation *t_current = nullptr;
}

Operation::Operation(Block block) : m_block(std::move(block)) {}

const Operation *Operation::current() {
    return t_current;
}

void Operation::run() {
    if (!m_cancelled.load() && m_block) {
        m_executing.store(true);
        const Operation *outer = t_current;
        t_current = this;
        // An exception must not leave a worker thread: that would end the program.
        try {
            m_block(*this);
        } catch (const std::exception &error) {
            Log::line(QStringLiteral("Operation error: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            Log::line(QStringLiteral("Operation error: unknown exception"));
        }
        t_current = outer;
        m_executing.store(false);
    }
    finishWithoutRunning();
}

void Operation::finishWithoutRunning() {
    // Release what the block captured as soon as the work is over.
    m_block = nullptr;
    m_finished.store(true);
}
