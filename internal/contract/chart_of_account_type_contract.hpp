#pragma once
// Request and reply shapes of the chart-of-account type routes. The accounting
// shapes write their times as RFC 3339 text in whole seconds (the fraction cut
// off) with the offset of the time's zone.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// "2024-05-01T10:04:05+07:00": the accounting shapes' form of a time.
util::Json AccountingTime(const util::Timestamp& t);

// A missing key reads as the empty text.
struct CreateChartOfAccountTypeRequest {
    std::string name;
    std::string code;
    std::optional<std::string> description;

    static Result<CreateChartOfAccountTypeRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateChartOfAccountTypeRequest {
    std::optional<std::string> name;
    std::optional<std::string> code;
    std::optional<std::string> description;
    std::optional<bool> is_active;

    static Result<UpdateChartOfAccountTypeRequest> FromJson(const nlohmann::json& body);
};

struct ChartOfAccountTypeResponse {
    util::Uuid id{};
    std::string name;
    std::string code;
    std::optional<std::string> description;
    bool is_active = true;
    std::string created_at;
    std::string updated_at;

    // {"id","name","code","description" (null when none),"is_active","created_at","updated_at"}
    util::Json to_json() const;
};

}  // namespace pos::contract
