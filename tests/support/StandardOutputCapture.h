#pragma once

#include <QString>

// Standard output goes to a temporary file while the capture lives, so the log lines the
// program writes can be read back; they are passed on when the capture ends.
class StandardOutputCapture {
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture &) = delete;
    StandardOutputCapture &operator=(const StandardOutputCapture &) = delete;

    // Everything written so far.
    QString text() const;

private:
    int m_saved = -1;
    int m_file = -1;
};
