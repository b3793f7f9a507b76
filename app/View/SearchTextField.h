#pragma once

#include <QLineEdit>
#include <QPointer>

class ViewController;

// The search field above the note list.
class SearchTextField : public QLineEdit {
    Q_OBJECT
public:
    // Space above and below the field.
    static constexpr int headerVerticalPadding = 8;

    explicit SearchTextField(QWidget *parent = nullptr);

    QPointer<ViewController> vcDelegate;
    // When the latest list rebuild started, in milliseconds since 1970; main thread only.
    qint64 timestamp = 0;
    QString lastSearchQuery;
};
