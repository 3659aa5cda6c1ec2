#pragma once
// The one check of a list's paging: page at least 1, limit from 1 to 100, each
// failure answered with the list's code and one of the lists' wordings.
//
//   if (auto bad = CheckPaging(req.page, req.limit, util::kCodeInvalid)) return bad;
//   if (auto bad = CheckPaging(r.page, r.limit, util::kCodeInvalid, kPagingGreaterThanZero)) return bad;

#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/error.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

// The texts of the three failures: page below 1, limit below 1, limit above 100.
struct PagingWording {
    const char* page_too_low;
    const char* limit_too_low;
    const char* limit_too_high;
};

// "page must be at least 1", "limit must be between 1 and 100" (twice).
inline constexpr PagingWording kPagingAtLeastOne{"page must be at least 1", "limit must be between 1 and 100",
                                                 "limit must be between 1 and 100"};
// "page must be greater than 0", "limit must be greater than 0", "limit cannot exceed 100".
inline constexpr PagingWording kPagingGreaterThanZero{"page must be greater than 0", "limit must be greater than 0",
                                                      "limit cannot exceed 100"};
// "page must be greater than 0", "limit must be between 1 and 100" (twice).
inline constexpr PagingWording kPagingPageGreaterThanZero{"page must be greater than 0",
                                                          "limit must be between 1 and 100",
                                                          "limit must be between 1 and 100"};

// The first paging rule broken, as a failure with the given code.
inline std::optional<CheckFailure> CheckPaging(std::int64_t page, std::int64_t limit, const util::ErrorCode& code,
                                               const PagingWording& wording = kPagingAtLeastOne) {
    const char* broken = page < 1 ? wording.page_too_low
                         : limit < 1 ? wording.limit_too_low
                         : limit > 100 ? wording.limit_too_high
                                       : nullptr;
    if (!broken) return std::nullopt;
    return CheckFailure{broken, std::string(code.code)};
}

// The same for the validators that answer an error (kind InvalidInput).
inline Status CheckPagingStatus(std::int64_t page, std::int64_t limit, const PagingWording& wording = kPagingAtLeastOne) {
    if (auto bad = CheckPaging(page, limit, util::kCodeInvalid, wording)) return fail(Error::invalid(bad->message));
    return ok();
}

}  // namespace pos::validator
