/*
 * Throws an error with an empty, a plain and a non-ASCII text, catches it as std::exception and
 * reads the text back unchanged.
 */
#include "core/TextError.h"

#include <gtest/gtest.h>

TEST(TextError, DescriptionIsTheTextItself) {
    for (const QString &text : {QString(), QStringLiteral("Please enter remote path"), QStringLiteral("\u00fcber")}) {
        try {
            throw TextError(text);
        } catch (const std::exception &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), text);
            EXPECT_EQ(dynamic_cast<const TextError &>(error).errorDescription(), text);
        }
    }
}
