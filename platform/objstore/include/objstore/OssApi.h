/* Object-storage client of the OSS dialect with the C names and records its
 * callers use: memory pools, strings, header tables, configuration, request
 * options and the upload of a file with temporary (STS) credentials. Every
 * request goes over https with verified peers and host names. */
#pragma once

#include <stddef.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result of the set-up calls. */
#define AOSE_OK 0

/* Status codes below zero name local failures; no request was answered. */
#define AOSE_INVALID_ARGUMENT (-1)
#define AOSE_OPEN_FILE_ERROR (-2)
#define AOSE_CONNECTION_FAILED (-3)

typedef struct aos_pool_s aos_pool_t;   /* owns everything allocated in it */
typedef struct aos_table_s aos_table_t; /* header table, names case-insensitive */

/* A text that points into memory owned elsewhere. */
typedef struct {
    int len;
    char *data;
} aos_string_t;

#define aos_str_set(str, text)                                                                                         \
    do {                                                                                                               \
        (str)->data = (char *)(text);                                                                                  \
        (str)->len = (int)strlen((str)->data);                                                                         \
    } while (0)
#define aos_str_null(str)                                                                                              \
    do {                                                                                                               \
        (str)->data = NULL;                                                                                            \
        (str)->len = 0;                                                                                                \
    } while (0)

typedef struct {
    int code;         /* HTTP status, or a negative AOSE_ code */
    char *error_code; /* service or local error name; NULL when none */
    char *error_msg;
    char *req_id;
} aos_status_t;

/* Success: an HTTP status of the 2xx class. */
#define aos_status_is_ok(s) ((s)->code > 0 && (s)->code / 100 == 2)

typedef struct {
    int connect_timeout; /* seconds */
    int request_timeout; /* seconds without progress before giving up */
    const char *ca_file; /* PEM bundle to trust; NULL: the system store */
} aos_http_request_options_t;

/* Used by controllers made after it is changed (for example to trust a
 * private CA); points at a process-wide record. */
extern aos_http_request_options_t *aos_default_http_request_options;

typedef struct {
    aos_pool_t *pool;
    int owner;
    aos_http_request_options_t *options;
} aos_http_controller_t;

typedef struct {
    aos_string_t endpoint; /* host[:port], scheme optional; always reached over https */
    aos_string_t access_key_id;
    aos_string_t access_key_secret;
    aos_string_t sts_token; /* sent as x-oss-security-token when not empty */
    int is_cname;           /* endpoint is the bucket's own domain */
} oss_config_t;

typedef struct {
    oss_config_t *config;
    aos_http_controller_t *ctl;
    aos_pool_t *pool;
} oss_request_options_t;

/* Process-wide HTTP layer; pair each initialise with a deinitialise. */
int aos_http_io_initialize(const char *user_agent_info, int flags);
void aos_http_io_deinitialize(void);

/* AOSE_OK and a new pool (destroyed with its parent when it has one). */
int aos_pool_create(aos_pool_t **newpool, aos_pool_t *parent);
void aos_pool_destroy(aos_pool_t *pool);
void *aos_palloc(aos_pool_t *pool, size_t size); /* zeroed */
char *aos_pstrdup(aos_pool_t *pool, const char *text);

oss_request_options_t *oss_request_options_create(aos_pool_t *pool);
oss_config_t *oss_config_create(aos_pool_t *pool);
aos_http_controller_t *aos_http_controller_create(aos_pool_t *pool, int owner);

aos_table_t *aos_table_make(aos_pool_t *pool, int nelts);
void apr_table_set(aos_table_t *table, const char *key, const char *value);
const char *apr_table_get(const aos_table_t *table, const char *key);
int aos_table_count(const aos_table_t *table);

/* Uploads a local file as bucket/object. headers may be NULL; resp_headers,
 * when not NULL, receives the response headers. Returns a status allocated in
 * the options' pool, or NULL when options or their pool is missing. */
aos_status_t *oss_put_object_from_file(const oss_request_options_t *options, const aos_string_t *bucket,
                                       const aos_string_t *object, const aos_string_t *filename, aos_table_t *headers,
                                       aos_table_t **resp_headers);

#ifdef __cplusplus
}
#endif
