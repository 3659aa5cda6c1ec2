// Object keys of uploaded files, their uniqueness suffix, the request path a
// key is written to, public URLs and the file-type vocabulary.

#include <gtest/gtest.h>

#include <string>

#include "internal/client/file_client.hpp"
#include "internal/constants/file_type.hpp"
#include "internal/mappers/file_mapper.hpp"
#include "internal/util/uuid.hpp"

namespace pos {
namespace {

// These are dereferenced during static initialisation, before any test runs, so both literals must
// be valid UUIDs. The organisation is in upper case while kPrefix is in lower case, which shows
// that keys use the canonical lower-case form.
const util::Uuid kOrg = *util::parse_uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const util::Uuid kUser = *util::parse_uuid("8c3f52a2-1d7e-4b7a-9c55-0e7d8f6a1b2c");
const std::string kPrefix = "/public/3f2504e0-4f89-11d3-9a0c-0305e82c3301_";

// Characters such as ?, # and % stay in the key as they are; EncodeObjectKeyPath escapes them
// later for the request path. In the expected accented name the literal is split before "100%",
// because a \x escape would otherwise take the following digits as part of itself.
TEST(FilesKeyTest, GenerateFileNameRemovesSpacesOnly) {
    struct Case {
        const char* name;
        std::string key;
    } cases[] = {
        {"my photo.jpg", kPrefix + "myphoto.jpg"},
        {"  a  b  .png", kPrefix + "ab.png"},
        {"tab\there.txt", kPrefix + "tab\there.txt"},             // only U+0020 goes
        {"r\xC3\xA9sum\xC3\xA9 100%.pdf", kPrefix + "r\xC3\xA9sum\xC3\xA9" "100%.pdf"},
        {"..", kPrefix + ".."},
        {"a?b#c.txt", kPrefix + "a?b#c.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mappers::GenerateFileName(c.name, kOrg, kUser), c.key) << c.name;
    }
    // The user takes no part in the key.
    EXPECT_EQ(mappers::GenerateFileName("x.txt", kOrg, util::nil_uuid()),
              mappers::GenerateFileName("x.txt", kOrg, kUser));
}

// Only the forward slash separates elements, so a backslash stays in the name. Trailing slashes
// are ignored, which makes "dir/" give "dir". The result is not empty even for odd input: slashes
// alone give "/" and an empty name gives ".".
TEST(FilesKeyTest, FileNameBaseKeepsTheLastElement) {
    struct Case {
        const char* sent;
        const char* base;
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"C:/Users/me/photo.jpg", "photo.jpg"},
        {"../../etc/passwd", "passwd"},
        {"dir/", "dir"},
        {"///", "/"},
        {"", "."},
        {"back\\slash.txt", "back\\slash.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(mappers::FileNameBase(c.sent), c.base) << c.sent;
}

TEST(FilesKeyTest, UniqueSuffixGoesBeforeTheLastExtension) {
    // The time is passed in as an argument, so a fixed value makes the resulting keys predictable.
    constexpr std::int64_t kNanos = 1714550587123456789;
    struct Case {
        std::string key;
        std::string ext;
        std::string unique;
    } cases[] = {
        {kPrefix + "myphoto.jpg", ".jpg", kPrefix + "myphoto_1714550587123456789.jpg"},
        {kPrefix + "README", "", kPrefix + "README_1714550587123456789"},
        {kPrefix + "data.tar.gz", ".gz", kPrefix + "data.tar_1714550587123456789.gz"},
        {kPrefix + ".env", ".env", kPrefix + "_1714550587123456789.env"},
        {"/reports/a.b/c", "", "/reports/a.b/c_1714550587123456789"},
    };
    // Both functions run on the same keys because they must agree on where the extension starts.
    // Only the last path element counts: the dot in "/reports/a.b/c" belongs to a directory, so
    // the suffix goes at the very end. With "data.tar.gz" only ".gz" is the extension.
    for (const auto& c : cases) {
        EXPECT_EQ(mappers::KeyExtension(c.key), c.ext) << c.key;
        EXPECT_EQ(mappers::AddUniqueSuffix(c.key, kNanos), c.unique) << c.key;
    }
}

// Leading and repeated slashes collapse, but a trailing slash survives. Letters, digits, "-", ".",
// "_" and "~" stay, and other bytes become upper-case %XX, so a two-byte é gives %C3%A9. A segment
// that is exactly "." or ".." has its dots encoded, while "org_.." is an ordinary name and stays.
TEST(FilesKeyTest, ObjectKeyPathIsEncodedSegmentBySegment) {
    struct Case {
        const char* key;
        const char* path;
    } cases[] = {
        {"/public/org_photo.jpg", "public/org_photo.jpg"},
        {"//public///org_a.txt", "public/org_a.txt"},
        {"/public/org_my file.txt", "public/org_my%20file.txt"},
        {"/public/org_a?b#c.txt", "public/org_a%3Fb%23c.txt"},
        {"/public/org_100%.txt", "public/org_100%25.txt"},
        {"/public/org_r\xC3\xA9sum\xC3\xA9.pdf", "public/org_r%C3%A9sum%C3%A9.pdf"},
        {"/public/org_..", "public/org_.."},
        {"/public/../secret", "public/%2E%2E/secret"},
        {"/public/./x", "public/%2E/x"},
        {"/reports/o/u/daily~1-2_3.pdf", "reports/o/u/daily~1-2_3.pdf"},
        {"/public/org_+&=;:@,$!'()*[]", "public/org_%2B%26%3D%3B%3A%40%2C%24%21%27%28%29%2A%5B%5D"},
        {"/public/org_/", "public/org_/"},
    };
    for (const auto& c : cases) EXPECT_EQ(client::EncodeObjectKeyPath(c.key), c.path) << c.key;
}

TEST(FilesKeyTest, PublicUrlJoinsHostBucketAndKeyAsTheyAre) {
    // The host ends in a slash, which must not be doubled when the bucket is appended.
    client::S3FileClientImpl s3("http://127.0.0.1:4569", "AK", "SK", "pos-test", "http://cdn.example/");
    // No key means no URL, not the address of the bucket.
    EXPECT_EQ(s3.GetPublicURL(""), "");
    EXPECT_EQ(s3.GetPublicURL("/public/org_my photo.jpg"), "http://cdn.example/pos-test/public/org_my photo.jpg");
    // Unlike the public URL, the address used for the store has its key encoded, so the space
    // becomes %20.
    EXPECT_EQ(s3.ObjectURL("/public/org_my photo.jpg"), "http://127.0.0.1:4569/pos-test/public/org_my%20photo.jpg");
}

TEST(FilesKeyTest, Sha256HexOfTheBody) {
    // These are the well-known SHA-256 digests of the empty string and "abc", in lower-case hex.
    // The empty body needs a real digest as well.
    EXPECT_EQ(client::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(client::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FilesKeyTest, UnusableStoreFailsEveryUpload) {
    // The other settings are usable in form, so the ftp scheme of the endpoint is what causes the
    // failure.
    class Settings : public client::FileConfig {
    public:
        std::string GetAccessKeyID() const override { return "AK"; }
        std::string GetAccessKeySecret() const override { return "SK"; }
        std::string GetBucketName() const override { return "b"; }
        std::string GetEndpoint() const override { return "ftp://127.0.0.1:1"; }
        std::string GetHostURL() const override { return "http://h/"; }
    };
    // Creation still returns a client when the endpoint is unusable, and the reason is reported by
    // the upload. A caller therefore cannot take a non-null client as proof that the store works.
    // The Settings object ends with this statement, before the client is used.
    auto c = client::NewFileClient(Settings{});
    ASSERT_NE(c, nullptr);
    auto url = c->UploadFile({}, "/public/x", "data");
    ASSERT_FALSE(url.has_value());
    EXPECT_EQ(url.error().text(), "object store is not available: invalid endpoint: unsupported scheme \"ftp\"");
}

TEST(FilesTypeTest, VocabularyAndMimeTable) {
    // The exact sizes, here and for the MIME table below, make this test fail when an entry is
    // added or removed, so the counts must be updated with the tables.
    EXPECT_EQ(constants::GetAllFileTypes().size(), 6u);
    EXPECT_TRUE(constants::IsValidFileType("image"));
    EXPECT_FALSE(constants::IsValidFileType("Image"));
    EXPECT_FALSE(constants::IsValidFileType(""));
    EXPECT_EQ(constants::MimeTypeToFileType().size(), 28u);
    struct Case {
        const char* mime;
        const char* type;
    } cases[] = {
        {"image/svg+xml", "image"},
        {"text/csv", "document"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "document"},
        {"video/webm", "video"},
        {"audio/aac", "audio"},
        {"application/gzip", "archive"},
        {"IMAGE/PNG", "other"},
        {"image/png; charset=x", "other"},
        {"", "other"},
    };
    // The lookup takes the whole string as it stands. Upper case or an added parameter such as ";
    // charset=x" misses the table and gives "other", not an error.
    for (const auto& c : cases) EXPECT_EQ(constants::GetFileTypeFromMimeType(c.mime), c.type) << c.mime;
}

}  // namespace
}  // namespace pos
