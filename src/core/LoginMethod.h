// How the player last signed in or linked an account; kept under LOGIN_METHOD.
#pragma once

enum class LoginMethod { NO_METHOD = 0, DEBUG = 1, DEVICE = 2, FACEBOOK = 3, GOOGLE = 4, APPLE = 5, STEAM = 6 };
