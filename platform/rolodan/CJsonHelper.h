#pragma once
// Reads the web API's JSON replies that Rolodan itself requested.
#include <string>

struct tagLogRes;

class CJsonHelper {
public:
    // Login reply: { "code": int or decimal text, "summary": text, "sid": text, "rmkey": text }.
    // Sets res.code from "code" (a code 0 without both "sid" and "rmkey" texts counts as no
    // code); fills sid/rmkey on success and errorText from "summary". Without a readable code
    // res.code keeps its value and the result is false.
    static bool tolanParseLoginResult(const std::string& reply, tagLogRes& res);
};
