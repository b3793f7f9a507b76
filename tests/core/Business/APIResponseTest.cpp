/*
 * Decodes JSON bodies into APIResponse values and encodes them back. Decoding gives an optional:
 * an empty one means the body was refused, while a default APIResponse means a valid object in
 * which neither member was set.
 */
#include "core/Business/APIResponse.h"

#include <gtest/gtest.h>

// A null member reads as absent and an unknown member is ignored, but a known member of another
// type, such as a number as id, refuses the whole body.
TEST(APIResponse, ReadsStringMembersAndRefusesOtherTypes) {
    const struct {
        QByteArray body;
        std::optional<APIResponse> expected;
    } cases[] = {
        {R"({"id":"n1"})", APIResponse{QStringLiteral("n1"), std::nullopt}},
        {R"({"error":"Wrong key","id":"n1","extra":[1]})", APIResponse{QStringLiteral("n1"), QStringLiteral("Wrong key")}},
        {R"({"id":null,"error":null})", APIResponse{}},
        {R"({})", APIResponse{}},
        {R"({"id":5})", std::nullopt},
        {R"({"error":{"text":"x"}})", std::nullopt},
        {R"(["n1"])", std::nullopt},
        {R"("n1")", std::nullopt},
        {"{\"id\":\"n\xff\"}", std::nullopt}, // not UTF-8
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(APIResponse::decode(row.body), row.expected) << row.body.toStdString();
}

TEST(APIResponse, WritesOnlyThePresentMembers) {
    EXPECT_EQ(APIResponse{}.encode(), QByteArray("{}"));
    const APIResponse both{QStringLiteral("n1"), QStringLiteral("oops")};
    // The round trip compares values, so it does not depend on the order in which members are
    // written.
    EXPECT_EQ(APIResponse::decode(both.encode()), both);
    EXPECT_EQ((APIResponse{QStringLiteral("n1"), std::nullopt}).encode(), QByteArray(R"({"id":"n1"})"));
}
