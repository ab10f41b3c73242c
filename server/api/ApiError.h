// The protocol's error codes and the exception an operation throws to answer with the error envelope.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace riffline::server {

enum class ErrorCode {
    INVALID_PARAMS = 1000,
    ACCOUNT_NOT_FOUND = 1001,
    ACCOUNT_BANNED = 1002,
    INVALID_TITLE_ID = 1004,
    INVALID_EMAIL_ADDRESS = 1005,
    INVALID_STEAM_TICKET = 1010,
    ACCOUNT_ALREADY_LINKED = 1011,
    LINKED_ACCOUNT_ALREADY_CLAIMED = 1012,
    INVALID_FACEBOOK_TOKEN = 1013,
    INVALID_RECEIPT = 1021,
    RECEIPT_ALREADY_USED = 1022,
    INVALID_GOOGLE_TOKEN = 1026,
    ITEM_NOT_FOUND = 1047,
    WRONG_VIRTUAL_CURRENCY = 1052,
    WRONG_PRICE = 1053,
    NAME_NOT_AVAILABLE = 1058,
    INSUFFICIENT_FUNDS = 1059,
    INVALID_REQUEST = 1071,
    NOT_AUTHENTICATED = 1074,
    NOT_AUTHORIZED = 1089,
    INVALID_SESSION_TICKET = 1100,
    INTERNAL_SERVER_ERROR = 1110,
    SERVICE_UNAVAILABLE = 1123,
    CONCURRENT_EDIT_ERROR = 1133,
    CONTENT_NOT_FOUND = 1134,
    CLOUD_SCRIPT_NOT_FOUND = 1136,
    INVALID_CONTENT_TYPE = 1144,
    EXPIRED_AUTH_TOKEN = 1153,
    NO_MATCHING_CATALOG_ITEM_FOR_RECEIPT = 1178,
    INVALID_PARTNER_RESPONSE = 1193,
    STATISTIC_NOT_FOUND = 1195,
    RATE_LIMIT_EXCEEDED = 1199,
    INVALID_JSON_CONTENT = 1200,
    CLOUD_SCRIPT_ARGUMENT_SIZE_EXCEEDED = 1208,
    STORE_NOT_FOUND = 1221,
    PROFANE_DISPLAY_NAME = 1234,
    INVALID_IDENTITY_PROVIDER_ID = 1263,
    APPLE_NOT_ENABLED_FOR_TITLE = 1501,
    API_NOT_FOUND = 1,  // unknown operation: answered 404, errorCode 1071 on the wire
};

// The wire name ("InvalidParams"), HTTP status and reason phrase of a code.
struct ErrorInfo {
    const char* name;
    int errorCode;
    int httpStatus;
    const char* status;
};
const ErrorInfo& DescribeError(ErrorCode code);

class ApiError : public std::runtime_error {
public:
    ApiError(ErrorCode code, const std::string& message,
             std::map<std::string, std::vector<std::string>> details = {})
        : std::runtime_error(message), code(code), details(std::move(details)) {}

    ErrorCode code;
    std::map<std::string, std::vector<std::string>> details;  // errorDetails: field -> messages
    int retryAfterSeconds = 0;                                // set for RATE_LIMIT_EXCEEDED
};

}  // namespace riffline::server
