#include "server/api/ApiError.h"

namespace riffline::server {

const ErrorInfo& DescribeError(ErrorCode code) {
    static const ErrorInfo badRequest[] = {
        {"InvalidParams", 1000, 400, "Bad Request"},
        {"AccountNotFound", 1001, 400, "Bad Request"},
        {"AccountBanned", 1002, 403, "Forbidden"},
        {"InvalidTitleId", 1004, 400, "Bad Request"},
        {"InvalidEmailAddress", 1005, 400, "Bad Request"},
        {"NameNotAvailable", 1058, 400, "Bad Request"},
        {"InvalidRequest", 1071, 400, "Bad Request"},
        {"NotAuthenticated", 1074, 401, "Unauthorized"},
        {"NotAuthorized", 1089, 403, "Forbidden"},
        {"InvalidSessionTicket", 1100, 401, "Unauthorized"},
        {"InternalServerError", 1110, 500, "Internal Server Error"},
        {"ServiceUnavailable", 1123, 503, "Service Unavailable"},
        {"ConcurrentEditError", 1133, 400, "Bad Request"},
        {"ContentNotFound", 1134, 400, "Bad Request"},
        {"CloudScriptNotFound", 1136, 400, "Bad Request"},
        {"InvalidContentType", 1144, 400, "Bad Request"},
        {"StatisticNotFound", 1195, 400, "Bad Request"},
        {"APIClientRequestRateLimitExceeded", 1199, 429, "Too Many Requests"},
        {"InvalidJSONContent", 1200, 400, "Bad Request"},
        {"CloudScriptFunctionArgumentSizeExceeded", 1208, 400, "Bad Request"},
        {"ProfaneDisplayName", 1234, 400, "Bad Request"},
        {"InvalidSteamTicket", 1010, 400, "Bad Request"},
        {"AccountAlreadyLinked", 1011, 400, "Bad Request"},
        {"LinkedAccountAlreadyClaimed", 1012, 400, "Bad Request"},
        {"InvalidFacebookToken", 1013, 400, "Bad Request"},
        {"InvalidReceipt", 1021, 400, "Bad Request"},
        {"ReceiptAlreadyUsed", 1022, 400, "Bad Request"},
        {"InvalidGoogleToken", 1026, 400, "Bad Request"},
        {"ItemNotFound", 1047, 400, "Bad Request"},
        {"WrongVirtualCurrency", 1052, 400, "Bad Request"},
        {"WrongPrice", 1053, 400, "Bad Request"},
        {"InsufficientFunds", 1059, 400, "Bad Request"},
        {"ExpiredAuthToken", 1153, 401, "Unauthorized"},
        {"NoMatchingCatalogItemForReceipt", 1178, 400, "Bad Request"},
        {"InvalidPartnerResponse", 1193, 503, "Service Unavailable"},
        {"StoreNotFound", 1221, 400, "Bad Request"},
        {"InvalidIdentityProviderId", 1263, 400, "Bad Request"},
        {"AppleNotEnabledForTitle", 1501, 400, "Bad Request"},
    };
    static const ErrorInfo notFound{"InvalidRequest", 1071, 404, "Not Found"};
    if (code == ErrorCode::API_NOT_FOUND) return notFound;
    for (const ErrorInfo& info : badRequest) {
        if (info.errorCode == static_cast<int>(code)) return info;
    }
    for (const ErrorInfo& info : badRequest) {
        if (info.errorCode == static_cast<int>(ErrorCode::INTERNAL_SERVER_ERROR)) return info;
    }
    return notFound;
}

}  // namespace riffline::server
