// The extended attributes of a file, its access control list among them
// (the system keeps an ACL as the attribute system.posix_acl_access).
#pragma once

// Copies every extended attribute of the open file from_fd (which may be
// opened only as a place, O_PATH) onto the open file to_fd. A security.*
// attribute that may not be set is left to the system, which labels new
// files itself; any other that cannot be read or set is a failure (false,
// errno says why), since a file without its ACL may be open to more people
// than before.
bool copy_extended_attributes(int from_fd, int to_fd);
