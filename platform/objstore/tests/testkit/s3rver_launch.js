// Starts an S3-compatible test server over TLS on 127.0.0.1 (port chosen by
// the system) and prints "LISTENING <port>". The server itself checks no
// SigV4 signature, so every signed request is checked here first: SigV4 in
// the Authorization header or in a presigned URL's query (HMAC-SHA256 over
// the canonical request), and the OSS dialect (HMAC-SHA1 over the OSS string
// to sign), which is then handed on in the S3 dialect the server speaks.
// A wrong signature gets 403 SignatureDoesNotMatch. Ends when stdin closes.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [moduleDir, dataDir, keyFile, certFile, ...buckets] = process.argv.slice(2);
const S3rver = require(path.resolve(moduleDir));

const secrets = { S3RVER: 'S3RVER' };

function ossError(ctx, code, message) {
  ctx.status = 403;
  ctx.type = 'application/xml';
  ctx.set('x-oss-request-id', 'test-' + Date.now());
  ctx.body =
    '<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>' + code +
    '</Code><Message>' + message + '</Message><RequestId>test</RequestId></Error>';
}

const server = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory: dataDir,
  key: fs.readFileSync(keyFile),
  cert: fs.readFileSync(certFile),
  allowMismatchedSignatures: true,
  configureBuckets: buckets.map(name => ({ name })),
  // Virtual-hosted names: "<bucket>.s3.localhost" is bucket <bucket>.
  serviceEndpoint: 'localhost',
});

function s3Error(ctx, code, message) {
  ctx.status = 403;
  ctx.type = 'application/xml';
  ctx.body =
    '<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>' + code +
    '</Code><Message>' + message + '</Message><RequestId>test</RequestId></Error>';
}

// RFC 3986 encoding as SigV4 wants it (unreserved characters kept).
function awsEncode(text) {
  return encodeURIComponent(text).replace(/[!'()*]/g, c => '%' + c.charCodeAt(0).toString(16).toUpperCase());
}

function hmac(key, text) {
  return crypto.createHmac('sha256', key).update(text, 'utf8').digest();
}

// The SigV4 signature of a request as the server computes it, or a reason
// why the request cannot be checked.
function sigV4(ctx, fields, query, payloadHash) {
  const credential = /^([^/]+)\/(\d{8})\/([^/]+)\/([^/]+)\/aws4_request$/.exec(fields.credential || '');
  if (!credential) {
    return { error: 'malformed credential' };
  }
  if (!(credential[1] in secrets)) {
    return { code: 'InvalidAccessKeyId', error: 'unknown access key' };
  }
  const [, accessKey, day, region, service] = credential;
  if (!fields.amzDate || fields.amzDate.slice(0, 8) !== day) {
    return { error: 'the request date is not the credential scope date' };
  }
  const rawPath = ctx.originalUrl.split('?')[0];
  const canonicalUri = rawPath.split('/').map(part => awsEncode(decodeURIComponent(part))).join('/') || '/';
  const canonicalQuery = query
    .map(([k, v]) => [awsEncode(k), awsEncode(v)])
    .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0))
    .map(([k, v]) => k + '=' + v)
    .join('&');
  const signedHeaders = (fields.signedHeaders || '').split(';');
  if (!signedHeaders.includes('host')) {
    return { error: 'the host header is not signed' };
  }
  const canonicalHeaders = signedHeaders
    .map(h => h + ':' + String(ctx.headers[h] === undefined ? '' : ctx.headers[h]).trim().replace(/\s+/g, ' ') + '\n')
    .join('');
  const canonicalRequest = [ctx.method, canonicalUri, canonicalQuery, canonicalHeaders, signedHeaders.join(';'),
    payloadHash].join('\n');
  const scope = [day, region, service, 'aws4_request'].join('/');
  const toSign = ['AWS4-HMAC-SHA256', fields.amzDate, scope,
    crypto.createHash('sha256').update(canonicalRequest, 'utf8').digest('hex')].join('\n');
  let key = hmac('AWS4' + secrets[accessKey], day);
  for (const part of [region, service, 'aws4_request']) {
    key = hmac(key, part);
  }
  return { signature: hmac(key, toSign).toString('hex') };
}

function queryPairs(ctx) {
  const raw = ctx.originalUrl.includes('?') ? ctx.originalUrl.slice(ctx.originalUrl.indexOf('?') + 1) : '';
  return raw
    .split('&')
    .filter(item => item.length > 0)
    .map(item => {
      const at = item.indexOf('=');
      const k = at < 0 ? item : item.slice(0, at);
      const v = at < 0 ? '' : item.slice(at + 1);
      return [decodeURIComponent(k), decodeURIComponent(v)];
    });
}

// Checks a SigV4-signed request; false (and the answer set) when it fails.
function checkSigV4(ctx) {
  const auth = ctx.get('authorization');
  const query = queryPairs(ctx);
  let fields;
  let provided;
  let payloadHash;
  let rest = query;
  if (auth.startsWith('AWS4-HMAC-SHA256 ')) {
    const parts = {};
    for (const item of auth.slice(17).split(',')) {
      const at = item.indexOf('=');
      parts[item.slice(0, at).trim()] = item.slice(at + 1).trim();
    }
    fields = { credential: parts.Credential, signedHeaders: parts.SignedHeaders, amzDate: ctx.get('x-amz-date') };
    provided = parts.Signature;
    payloadHash = ctx.get('x-amz-content-sha256');
    if (!payloadHash) {
      s3Error(ctx, 'InvalidRequest', 'x-amz-content-sha256 is missing');
      return false;
    }
  } else {
    const q = Object.fromEntries(query);
    if (q['X-Amz-Algorithm'] !== 'AWS4-HMAC-SHA256') {
      return true; // not SigV4
    }
    fields = { credential: q['X-Amz-Credential'], signedHeaders: q['X-Amz-SignedHeaders'], amzDate: q['X-Amz-Date'] };
    provided = q['X-Amz-Signature'];
    payloadHash = 'UNSIGNED-PAYLOAD';
    rest = query.filter(([k]) => k !== 'X-Amz-Signature');
  }
  const result = sigV4(ctx, fields, rest, payloadHash);
  if (result.error) {
    s3Error(ctx, result.code || 'AuthorizationQueryParametersError', result.error);
    return false;
  }
  if (!provided || result.signature !== provided) {
    s3Error(ctx, 'SignatureDoesNotMatch', 'signature mismatch');
    return false;
  }
  return true;
}

server.middleware.unshift(async (ctx, next) => {
  const auth = ctx.get('authorization');
  if (!auth.startsWith('OSS ') && !checkSigV4(ctx)) {
    return;
  }
  if (auth.startsWith('OSS ')) {
    const match = /^OSS ([^:]+):(.+)$/.exec(auth);
    if (!match || !(match[1] in secrets)) {
      return ossError(ctx, 'InvalidAccessKeyId', 'unknown access key');
    }
    const ossHeaders = Object.keys(ctx.headers)
      .filter(h => h.startsWith('x-oss-'))
      .sort()
      .map(h => `${h}:${String(ctx.headers[h]).trim()}\n`)
      .join('');
    const resource = decodeURIComponent(ctx.path);
    const toSign =
      [ctx.method, ctx.get('content-md5'), ctx.get('content-type'), ctx.get('date')].join('\n') +
      '\n' + ossHeaders + resource;
    const expected = crypto.createHmac('sha1', secrets[match[1]]).update(toSign, 'utf8').digest('base64');
    if (expected !== match[2]) {
      return ossError(ctx, 'SignatureDoesNotMatch', 'signature mismatch');
    }
    if (!ctx.headers['x-oss-security-token']) {
      return ossError(ctx, 'InvalidSecurityToken', 'no security token');
    }
    ctx.req.headers['authorization'] = 'AWS ' + match[1] + ':' + match[2];
    for (const h of Object.keys(ctx.req.headers)) {
      if (h.startsWith('x-oss-')) {
        ctx.req.headers['x-amz-' + h.slice(6)] = ctx.req.headers[h];
        delete ctx.req.headers[h];
      }
    }
    ctx.set('x-oss-request-id', 'test-' + Date.now());
  }
  await next();
});

server.run().then(
  addr => {
    process.stdout.write('LISTENING ' + addr.port + '\n');
  },
  err => {
    process.stderr.write('s3rver failed: ' + err + '\n');
    process.exit(1);
  },
);

process.stdin.on('data', () => {});
process.stdin.on('end', () => process.exit(0));
process.on('SIGTERM', () => process.exit(0));
