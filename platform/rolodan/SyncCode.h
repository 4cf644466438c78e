#pragma once
// Result codes of web API calls. 100 is success; 107/108 are login refusals; the others are the
// transport's own failures, passed through unchanged by the callers.
enum SYNC_CODE {
    SYNC_SUCCESS = 100,
    SYNC_NETWORK_ERROR = 101,    // no connection, name not resolved, connection dropped
    SYNC_TIMEOUT = 102,          // connect or transfer took too long
    SYNC_HTTP_ERROR = 103,       // the server answered with a status other than 2xx
    SYNC_SSL_ERROR = 104,        // TLS handshake failed or the certificate was not trusted
    SYNC_ABORTED = 105,          // Stop() was called while the request ran
    SYNC_BAD_REQUEST = 106,      // no server, malformed server address or header line
    SYNC_LOGIN_FAILED = 107,     // the service refused the login
    SYNC_LOGIN_REFUSED = 108,    // the service refused the login with its code 10
    SYNC_REPLY_TOO_LARGE = 109,  // the reply exceeded the size limit
};

// The requests CHttpRequest::StandardGenerateRequest knows how to build.
enum eRequestType {
    REQUEST_TYPE_NONE = 0,
    REQUEST_TYPE_LOGIN = 13,
};
