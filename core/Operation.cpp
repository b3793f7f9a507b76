#include "core/Operation.h"

#include "platform/Log.h"

#include <QString>

#include <exception>

Operation::Operation(Block block) : m_block(std::move(block)) {}

void Operation::run() {
    if (!m_cancelled.load() && m_block) {
        m_executing.store(true);
        // An exception must not leave a worker thread: that would end the program.
        try {
            m_block(*this);
        } catch (const std::exception &error) {
            Log::line(QStringLiteral("Operation error: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            Log::line(QStringLiteral("Operation error: unknown exception"));
        }
        m_executing.store(false);
    }
    finishWithoutRunning();
}

void Operation::finishWithoutRunning() {
    // Release what the block captured as soon as the work is over.
    m_block = nullptr;
    m_finished.store(true);
}
