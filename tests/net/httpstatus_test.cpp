/*
 * Expects HttpStatusIsSuccess to hold only for a status line with a 2xx code such as 200 or 206,
 * and not for other codes, a lone digit, letters, a bare header or nothing.
 */
#include <gtest/gtest.h>

#include "net/httpconnection.h"

TEST(HttpStatusIsSuccess, OnlyATwoHundredStatusLine)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"http/1.0 200 ok\r\ncontent-length: 3", true},
        {"http/1.1 206 partial content", true},
        {"http/1.0 404 not found", false},
        {"http/1.0 500", false},
        {"http/1.0 2", false},
        {"http/1.0 2xx", false},
        {"content-length: 3", false},
        {"", false},
    };
    // Printing the header with each check shows which case failed.
    for (const auto& [header, success] : cases) {
        EXPECT_EQ(HttpStatusIsSuccess(header), success) << header.toStdString();
    }
}
