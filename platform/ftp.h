// FTP upload of one local file over libcurl: binary transfer, active mode (the server connects
// back), no proxy. The call blocks until the transfer has ended; run it on a worker thread.
#pragma once

#include <string>

namespace plat {

struct FtpUploadRequest {
  std::string localFile;   // program path (GBK, '\' or '/')
  std::string host;        // name or address, optionally ":port" (21 otherwise)
  std::string remotePath;  // where the file goes on the server, as the server spells it
  std::string user;
  std::string password;
};

// True when the whole file was stored. False when the file cannot be read, the host is not a
// plain host name, or the connection, the login or the transfer fails.
bool FtpUpload(const FtpUploadRequest& request);

}  // namespace plat
