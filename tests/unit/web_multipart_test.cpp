// multipart/form-data reading.

#include <gtest/gtest.h>

#include "internal/web/context.hpp"

namespace pos::web {
namespace {

// Four parts between a preamble and an epilogue. The line break before a boundary belongs to the
// boundary, so the file content, which ends in two, keeps one. The line starting with --XyZnot
// stays content because other characters follow the boundary text.
const std::string kBody =
    "preamble to skip\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"type\"\r\n"
    "\r\n"
    "product\r\n"
    "--XyZ  \r\n"  // blanks after a boundary are allowed
    "Content-Disposition: form-data; name=\"file\"; filename=\"C:/photos/my shot.png\"\r\n"
    "Content-Type: image/png\r\n"
    "\r\n"
    "\x89PNG\r\n--XyZnot-a-boundary\r\n\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; filename=\"nameless.txt\"\r\n"
    "\r\n"
    "skipped: no form name\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"empty\"\r\n"
    "\r\n"
    "\r\n"
    "--XyZ--\r\n"
    "epilogue\r\n";

TEST(WebMultipartTest, ReadsAWellFormedBody) {
    // The media type is matched without regard to case, and a quoted boundary means the same as a
    // bare one.
    for (const std::string ct : {"multipart/form-data; boundary=XyZ", "Multipart/Form-Data; boundary=\"XyZ\""}) {
        SCOPED_TRACE(ct);
        auto form = parse_multipart(ct, kBody);
        ASSERT_TRUE(form.has_value()) << form.error().text();
        // Three of the four parts remain, as the one without a form name is dropped.
        ASSERT_EQ(form->parts.size(), 3u);

        EXPECT_EQ(form->value("type"), "product");
        EXPECT_EQ(form->value("empty"), "");
        // A part with a filename is reached through file() and a plain field through value(), not
        // the other way round. An empty field is present with an empty value, not missing.
        EXPECT_EQ(form->value("file"), std::nullopt);

        const FormPart* file = form->file("file");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->filename, "my shot.png");  // directories are dropped
        EXPECT_EQ(file->content_type, "image/png");
        EXPECT_EQ(file->data, std::string("\x89PNG\r\n--XyZnot-a-boundary\r\n"));
        EXPECT_EQ(form->file("type"), nullptr);
    }
}

TEST(WebMultipartTest, AcceptsBareLineFeeds) {
    const std::string body =
        "--b\n"
        "Content-Disposition: form-data; name=\"a\"\n"
        "\n"
        "one\n"
        "--b--\n";
    auto form = parse_multipart("multipart/form-data; boundary=b", body);
    ASSERT_TRUE(form.has_value()) << form.error().text();
    EXPECT_EQ(form->value("a"), "one");
}

TEST(WebMultipartTest, RefusesBadBodiesAndHeaders) {
    const std::string ct = "multipart/form-data; boundary=XyZ";
    // A part that is opened but never closed. Used as it stands it counts as cut off; with a last
    // boundary line lacking the closing dashes it gives a different error.
    const std::string head =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
        "\r\n"
        "some content";
    struct Case {
        std::string content_type, body, error;
    };
    // The last two cases fail on the Content-Type, and that error wins over the one the unfinished
    // body would give.
    const std::vector<Case> cases = {
        {ct, head, "unexpected EOF"},                                      // cut inside a part
        {ct, head + "\r\n--XyZ", "multipart: expecting a new Part; got line \"--XyZ\""},  // no final boundary
        {ct, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n", "unexpected EOF"},  // cut in the headers
        {ct, "no boundary at all\r\n", "multipart: NextPart: EOF"},
        {ct, "", "multipart: NextPart: EOF"},
        {"application/json", head, "request Content-Type isn't multipart/form-data"},
        {"multipart/form-data", head, "no multipart boundary param in Content-Type"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.content_type + " | " + tc.body);
        auto form = parse_multipart(tc.content_type, tc.body);
        ASSERT_FALSE(form.has_value());
        EXPECT_EQ(form.error().text(), tc.error);
    }
}

TEST(WebMultipartTest, ContextParsesOnceFromItsContentType) {
    Context c("POST", "/files");
    c.set_request_headers({{"content-type", "multipart/form-data; boundary=XyZ"}});
    c.set_request_body(kBody);
    // Asks twice on one context: the second call must succeed too and give a result equal to the
    // first, so the body is not used up by reading it.
    auto first = c.multipart();
    ASSERT_TRUE(first.has_value()) << first.error().text();
    auto second = c.multipart();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ((*first)->value("type"), "product");
}

}  // namespace
}  // namespace pos::web
