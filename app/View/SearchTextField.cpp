#include "app/View/SearchTextField.h"

SearchTextField::SearchTextField(QWidget *parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("search"));
    setPlaceholderText(tr("Search or create"));
    setClearButtonEnabled(true);
}
