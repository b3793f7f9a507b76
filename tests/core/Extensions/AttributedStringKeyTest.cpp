/*
 * Compares key constants with literal spellings, so a changed string fails here even if all the
 * code using the key still agrees with itself.
 */
#include "core/Extensions/AttributedStringKey.h"

#include <gtest/gtest.h>

// Stored in note caches and compared as exact strings: they must never drift.
TEST(AttributedStringKey, ProgramKeysHaveTheirFixedStrings) {
    // The first member is a reference, so the table reads the constants themselves and makes no
    // copies. A new key is checked only once it has a row here.
    const std::pair<const QString &, const char *> table[] = {
        {AttributedStringKey::tag, "es.quirn.tag"},
        {AttributedStringKey::yamlBlock, "es.quirn.yaml"},
        {AttributedStringKey::todo, "es.quirn.todo"},
        {AttributedStringKey::attachmentUrl, "es.quirn.attachment.url"},
        {AttributedStringKey::attachmentPath, "es.quirn.attachment.path"},
        {AttributedStringKey::attachmentTitle, "es.quirn.attachment.title"},
        {AttributedStringKey::attachmentSave, "es.quirn.attachment.save"},
        {AttributedStringKey::highlight, "es.quirn.highlight"},
        {AttributedStringKey::concealedSyntaxFont, "concealedSyntaxFont"},
        {AttributedStringKey::concealedSyntaxHidden, "concealedSyntaxHidden"},
        {AttributedStringKey::collapsedCodeFence, "collapsedCodeFence"},
        {AttributedStringKey::ruleLine, "qelmRuleLine"},
        {AttributedStringKey::accountValue, "qelmAccountValue"},
        {AttributedStringKey::accountSecret, "qelmAccountSecret"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every key that differs.
    for (const auto &[key, expected] : table)
        EXPECT_EQ(key, QLatin1String(expected));
}
