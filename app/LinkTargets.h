// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The three outside addresses of the About page and the help window's menu,
// handed to the desktop exactly as they stand here.
namespace LinkTargets {

// The maker's mailbox: shown on the About page, the mail link's recipient and
// the payment account.
inline constexpr char MailAddress[] = "vornic@example.com";

inline constexpr char HomePage[] = "https://www.example.com/vornic/";

inline constexpr char MailLink[] = "mailto:vornic@example.com?subject=Vornic";

// The payment service's form fields, already encoded: the account's "@" is
// "%40", the blanks of the last value "+".
inline constexpr char PaymentPage[] = "https://www.paypal.example.com/cgi-bin/webscr"
                                      "?amount=5.00"
                                      "&no_shipping=1"
                                      "&item_name=Vornic"
                                      "&submit.x=34"
                                      "&submit.y=15"
                                      "&business=vornic%40example.com"
                                      "&item_number=123"
                                      "&undefined_quantity=1"
                                      "&cmd=_xclick"
                                      "&shipping2=0.50"
                                      "&no_note=0"
                                      "&cn=How+Did+You+Hear+About+Us";

} // namespace LinkTargets
