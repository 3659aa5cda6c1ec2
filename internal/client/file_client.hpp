#pragma once
// The object-store client: writes bytes under a key into an S3-compatible store
// (path-style requests signed with AWS Signature V4, region us-east-1, static
// credentials) and answers the object's public URL.

#include <memory>
#include <string>
#include <string_view>

#include "internal/appcontext/appcontext.hpp"
#include "internal/util/error.hpp"

namespace pos::config {
struct S3Config;
}

namespace pos::client {

// The object-store settings the client is built from.
class FileConfig {
public:
    virtual ~FileConfig() = default;
    virtual std::string GetAccessKeyID() const = 0;
    virtual std::string GetAccessKeySecret() const = 0;
    virtual std::string GetBucketName() const = 0;
    virtual std::string GetEndpoint() const = 0;
    virtual std::string GetHostURL() const = 0;
};

// FileConfig over the "s3" section of the configuration.
class S3FileConfig final : public FileConfig {
public:
    explicit S3FileConfig(const config::S3Config& cfg);
    std::string GetAccessKeyID() const override { return access_key_id_; }
    std::string GetAccessKeySecret() const override { return access_key_secret_; }
    std::string GetBucketName() const override { return bucket_name_; }
    std::string GetEndpoint() const override { return endpoint_; }
    std::string GetHostURL() const override { return host_url_; }

private:
    std::string access_key_id_, access_key_secret_, bucket_name_, endpoint_, host_url_;
};

// Uploads content under a key and answers the object's public URL. Shared by
// every request; implementations hold no changing state.
class FileClient {
public:
    virtual ~FileClient() = default;
    virtual Result<std::string> UploadFile(const appcontext::Context& ctx, std::string_view key,
                                           std::string_view content) = 0;
};

class S3FileClientImpl final : public FileClient {
public:
    // endpoint_url is the checked base address of the store ("http://host:port[/path]").
    S3FileClientImpl(std::string endpoint_url, std::string access_key_id, std::string access_key_secret,
                     std::string bucket_name, std::string host_url);

    // One PUT of the whole content with the canned ACL "public-read" and no
    // content type; the request context does not cut the write short.
    Result<std::string> UploadFile(const appcontext::Context& ctx, std::string_view key,
                                   std::string_view content) override;
    // "" for an empty key, otherwise host URL + bucket name + key.
    std::string GetPublicURL(std::string_view key) const;
    // The address the object of a key is written to.
    std::string ObjectURL(std::string_view key) const;

private:
    std::string endpoint_url_;
    std::string access_key_id_;
    std::string access_key_secret_;
    std::string bucket_name_;
    std::string host_url_;
};

// Builds the client once at start-up. When the connection cannot be set up it
// prints "Failed to create AWS session: <error>" on standard output and gives a
// client whose every upload fails with that error.
std::shared_ptr<FileClient> NewFileClient(const FileConfig& cfg);

// The request path of an object key below the bucket: runs of "/" collapse to
// one, the leading "/" is dropped, and each segment is percent-encoded on its
// own (only A-Z a-z 0-9 - . _ ~ stay as they are; "." and ".." segments are
// encoded too), so no character of the key can change which object is
// addressed or end the path early.
std::string EncodeObjectKeyPath(std::string_view key);
// One path segment, percent-encoded as above.
std::string EncodePathSegment(std::string_view segment);

// Lower-case hex SHA-256 of the data.
std::string Sha256Hex(std::string_view data);

}  // namespace pos::client
