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
    };
    static const ErrorInfo notFound{"InvalidRequest", 1071, 404, "Not Found"};
    if (code == ErrorCode::API_NOT_FOUND) return notFound;
    for (const ErrorInfo& info : badRequest) {
        if (info.errorCode == static_cast<int>(code)) return info;
    }
    return badRequest[10];  // InternalServerError
}

}  // namespace riffline::server
