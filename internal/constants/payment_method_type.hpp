#pragma once
// The kinds of payment method an organization can offer.

#include <array>
#include <string>
#include <string_view>

namespace pos::constants {

// A text type: one of the values below (the stores keep whatever they are given).
using PaymentMethodType = std::string;

inline constexpr std::string_view PaymentMethodTypeCash = "cash";
inline constexpr std::string_view PaymentMethodTypeCard = "card";
inline constexpr std::string_view PaymentMethodTypeDigitalWallet = "digital_wallet";
inline constexpr std::string_view PaymentMethodTypeQR = "qr";
inline constexpr std::string_view PaymentMethodTypeEDC = "edc";

inline constexpr std::array<std::string_view, 5> AllPaymentMethodTypes = {
    PaymentMethodTypeCash, PaymentMethodTypeCard, PaymentMethodTypeDigitalWallet, PaymentMethodTypeQR,
    PaymentMethodTypeEDC,
};

inline bool IsValidPaymentMethodType(std::string_view value) {
    for (auto t : AllPaymentMethodTypes) {
        if (t == value) return true;
    }
    return false;
}

}  // namespace pos::constants
