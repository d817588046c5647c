// Starts an S3-compatible test server over TLS on 127.0.0.1 (port chosen by
// the system) and prints "LISTENING <port>". Requests signed in the OSS
// dialect are checked here (HMAC-SHA1 over the OSS string to sign) and then
// handed on in the S3 dialect the server speaks. Ends when stdin closes.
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

server.middleware.unshift(async (ctx, next) => {
  const auth = ctx.get('authorization');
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
