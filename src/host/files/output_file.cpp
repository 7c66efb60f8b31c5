/*
 * Resolves each output name to the file, FIFO, device or descriptor it reaches, then delivers the
 * bytes so that a regular target changes by the rename of a finished temporary. check_output()
 * does the resolving for the checks before the run, for OutputsTogether and again for
 * OutputFile::open(). An OutputFile whose path is one of the run's hands its temporary over at
 * commit(), and put_in_place() later renames or removes the batch. The two meet through the_run,
 * so an OutputsTogether must be made before its outputs are opened and must outlive them until
 * each is committed or discarded.
 */
#include "host/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/paths.h"
#include "host/files/system.h"
#include "host/files/temporaries.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace host {
namespace {

// "x" gives ".", "/x" gives "/" and "a/b/x" gives "a/b", so the result is never empty and can go
// straight to realpath() or access().
std::string parent_of(const std::string& path) {
    size_t slash = last_separator(path);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = last_separator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real path of an existing directory, or empty.
std::string real_dir(const std::string& dir) {
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? std::string(buf) : std::string();
}

// Where a file not there yet would be made: its directory's real path and its name; empty when
// the directory is not there.
std::string resolved_new(const std::string& name) {
    std::string dir = real_dir(parent_of(name));
    if (dir.empty()) return "";
    // The root is dropped before joining, so a new file there is "/x" and not "//x"; paths are
    // compared as text later.
    return (dir == "/" ? "" : dir) + "/" + base_of(name);
}

bool fail(std::string& error, const std::string& name, const std::string& why) {
    error = "cannot write " + quoted(name) + ": " + why;
    return false;
}

// The descriptor a name such as /dev/stdout or /dev/fd/3 stands for, or -1. Such an output
// is written to the descriptor the program was given, so that a shell's ">>" still appends.
int descriptor_named(const std::string& name) {
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const char* dir : {"/dev/fd/", "/proc/self/fd/"}) {
        size_t n = std::strlen(dir);
        // A name with nothing, or more than six characters, after the prefix is no descriptor and
        // goes on to be checked as a path.
        if (name.compare(0, n, dir) != 0 || name.size() == n || name.size() > n + 6) continue;
        return static_cast<int>(
            decimal(std::string_view(name).substr(n), 6, 0, INT32_MAX).value_or(-1));
    }
    return -1;
}

// Opens the target of a FIFO or a device for writing: a new descriptor on it.
int open_target(const OutputTarget& t) {
    // A duplicate, so that closing the stream leaves the program's own descriptor open. O_NOCTTY
    // below keeps a terminal opened by path from becoming the controlling one.
    if (t.descriptor >= 0) return fcntl(t.descriptor, F_DUPFD_CLOEXEC, 3);
    return ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// The mode a new file gets: what the user's umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
    // umask() can be read only by setting it, so the old mask is put back at once. A mask of 022
    // gives 0644.
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string cannot_write(const std::string& name) {
    // errno may be 0 when just the stream's flag remembers an earlier failure; EIO then gives the
    // message a reason.
    return "cannot write " + quoted(name) + ": " + std::strerror(errno ? errno : EIO);
}

bool check_output(const std::string& name, OutputTarget& out, std::string& error) {
    out = OutputTarget{};
    out.name = name;
    if (name.empty()) return fail(error, name, "an empty file name");
    if (is_separator(name.back())) return fail(error, name, "a directory");
    struct stat st;
    // Tried before stat(), which would follow the name to a redirected file and have it replaced
    // by a rename instead of written through the descriptor.
    if (int fd = descriptor_named(name); fd >= 0) {
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fstat(fd, &st) != 0) return fail(error, name, std::strerror(errno));
        if ((flags & O_ACCMODE) == O_RDONLY) return fail(error, name, "not open for writing");
        out.exists = true;
        out.id = descriptor_id(fd, st);
        out.regular = false;
        out.device = S_ISCHR(st.st_mode);
        out.descriptor = fd;
        out.path = name;
        return true;
    }
    if (stat(name.c_str(), &st) == 0) {
        out.exists = true;
        out.id = file_id(name, st);
        if (S_ISDIR(st.st_mode)) return fail(error, name, "a directory");
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            out.regular = false;
            out.device = S_ISCHR(st.st_mode);
            out.path = name;
            if (access(name.c_str(), W_OK) != 0) return fail(error, name, std::strerror(errno));
            return true;
        }
        if (!S_ISREG(st.st_mode)) return fail(error, name, "not a file, FIFO or device");
        char buf[PATH_MAX];
        if (!realpath(name.c_str(), buf)) return fail(error, name, std::strerror(errno));
        out.path = buf;
        if (access(out.path.c_str(), W_OK) != 0) return fail(error, name, std::strerror(errno));
    } else {
        // Only a missing name can become a new file; another failure, such as a folder that may
        // not be searched, is reported as it is.
        if (errno != ENOENT) return fail(error, name, std::strerror(errno));
        struct stat lst;
        // stat() reports a dangling link as missing too, but a rename onto it would replace the
        // link itself, not make the file it points to.
        if (lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
            return fail(error, name, "a symbolic link to nothing");
        out.path = resolved_new(name);
        if (out.path.empty()) return fail(error, name, "no such directory");
    }
    // Needed for an existing file as well: the temporary is made in this directory and renamed
    // there.
    std::string dir = parent_of(out.path);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return fail(error, name, std::string("its directory: ") + std::strerror(errno));
    return true;
}

int check_outputs(const std::vector<std::string>& names, std::string& error) {
    std::vector<OutputTarget> seen;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        OutputTarget t;
        if (!check_output(name, t, error)) return 3;
        for (const OutputTarget& s : seen) {
            // Identity needs both files to exist; otherwise the resolved paths decide, so "a.wav"
            // and "./a.wav", both new, still clash. Standard output redirected into a file clashes
            // with that file's name by identity.
            bool same = s.exists && t.exists ? s.id == t.id : s.path == t.path;
            if (same && !t.device) {
                error = "two outputs name the same file: " + quoted(s.name) +
                        (s.name == t.name ? std::string() : " and " + quoted(t.name));
                return 2;
            }
        }
        seen.push_back(t);
    }
    return 0;
}

int check_inputs(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                 std::string& error) {
    for (const NamedFile& in : inputs) {
        if (in.name.empty()) continue;
        struct stat st;
        bool exists = stat(in.name.c_str(), &st) == 0;
        std::string path = exists ? std::string() : resolved_new(in.name);
        if (!exists && path.empty()) continue;  // no output can be there either
        for (const NamedFile& out : outputs) {
            OutputTarget t;
            std::string unused;
            if (out.name.empty() || !check_output(out.name, t, unused) || t.device) continue;
            // A missing input can clash too: an output not there yet at the same resolved path
            // would create it.
            bool same =
                exists ? t.exists && t.id == file_id(in.name, st) : !t.exists && t.path == path;
            if (same) {
                error = out.option + " would write over " + quoted(in.name) + ", " + in.option;
                return 2;
            }
        }
    }
    return 0;
}

namespace {

OutputsTogether* the_run = nullptr;  // while the run's outputs wait to be put in place

}  // namespace

OutputsTogether::OutputsTogether(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        OutputTarget t;
        std::string unused;
        if (!name.empty() && check_output(name, t, unused)) paths_.push_back(t.path);
    }
    the_run = this;
}

OutputsTogether::~OutputsTogether() {
    // Sends whatever still waits down the removal branch of put_in_place(). After an earlier call
    // the list is empty, so nothing is touched.
    failed_ = true;
    std::string unused;
    put_in_place(unused);
    if (the_run == this) the_run = nullptr;
}

bool OutputsTogether::put_in_place(std::string& error) {
    bool ok = !failed_;
    bool renamed = true;
    std::string kept;
    // If the second of three renames fails, the first target stays replaced, the second and third
    // temporaries are unlinked, and the error is the second's. If failed_ was set beforehand, no
    // rename is tried.
    for (const Waiting& w : waiting_) {
        if (ok && !replace_file(w.temp, w.path)) {
            ok = renamed = false;
            error = cannot_write(w.name);
        }
        if (!ok) {
            unlink(w.temp.c_str());
            kept += (kept.empty() ? "" : ", ") + quoted(w.name);
        }
        // Dropped after the rename or unlink, so that until then a signal can still have the
        // temporary removed.
        forget_temporary(w.slot);
    }
    waiting_.clear();
    if (the_run == this) the_run = nullptr;  // once only
    // With failed_ set but nothing waiting this returns true: no file was held back, and the
    // failed output gave its own message.
    if (!renamed || kept.empty()) return renamed;
    error = "an output could not be written, so none is replaced: " + kept + " as before";
    return false;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::string& name, std::string& error, Delivery delivery) {
    // Reopening drops an uncommitted output first, and if that was one of the run's, the batch
    // fails with it.
    discard();
    delivery_ = delivery;
    seekable_ = true;
    if (!check_output(name, target_, error)) return false;
    together_ = nullptr;
    // Matched by resolved path, FIFOs and devices included, so that their failure also holds back
    // the regular files. Once together_ is set, a failure below leaves it set for discard() to
    // mark the batch failed.
    if (the_run) {
        for (const std::string& path : the_run->paths_)
            if (path == target_.path) together_ = the_run;
    }
    if (!target_.regular && delivery == Delivery::streamed) {
        int fd = open_target(target_);
        file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file_) {
            // The message comes before close(), which may change errno. fdopen() owns the
            // descriptor only when it succeeds, hence the close here.
            error = cannot_write(name);
            if (fd >= 0) ::close(fd);
            return false;
        }
        seekable_ = false;
        return true;
    }
    if (!target_.regular) {
        // Kept aside: a FIFO's reader sees one whole file, once.
        file_ = std::tmpfile();
        if (!file_) error = cannot_write(name);
        return file_ != nullptr;
    }
    // The temporary's name stays within a directory entry's length.
    std::string temp =
        parent_of(target_.path) + "/." + base_of(target_.path).substr(0, 200) + ".XXXXXX";
    // Made in the target's own directory because a rename cannot cross file systems: "/run/a.wav"
    // is written as "/run/.a.wav." and six random characters. A longest name is 2 + 200 + 6 = 208
    // characters.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = cannot_write(name);
        return false;
    }
    struct stat st;
    // A replaced file keeps its permission bits; without this step it would take on the private
    // mode that mkostemp() gives on POSIX.
    mode_t mode = target_.exists && stat(target_.path.c_str(), &st) == 0 ? st.st_mode & 07777
                                                                         : new_file_mode();
    (void)fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        error = cannot_write(name);
        ::close(fd);
        unlink(temp.c_str());
        return false;
    }
    temp_ = temp;
    temp_slot_ = note_temporary(temp_);
    return true;
}

namespace {

// Writes the whole of from, from its start, to fd.
bool copy_all(std::FILE* from, int fd) {
    if (std::fseek(from, 0, SEEK_SET) != 0) return false;
    char buf[65536];
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, from);
        // fread() returns 0 at the end and on an error alike; the stream's flag tells them apart.
        if (n == 0) return !std::ferror(from);
        // write() may take less than asked: after 4096 of 65536 bytes the next call starts at buf
        // + 4096 with 61440 left.
        for (size_t done = 0; done < n;) {
            ssize_t w = ::write(fd, buf + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
    }
}

}  // namespace

bool OutputFile::commit(std::string& error) {
    if (!file_) return true;
    // Cleared so that a failure known just from the stream's flag is not explained by a stale
    // errno.
    errno = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (target_.regular) {
        // fclose() stands first so that the stream is closed even when the flush failed, and so
        // that its own error counts.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (ok && together_) {
            // The batch now owns the temporary and its slot. Clearing the members keeps the
            // discard() below from unlinking the file or failing the batch.
            together_->waiting_.push_back({temp_, target_.path, target_.name, temp_slot_});
            temp_.clear();
            temp_slot_ = -1;
            together_ = nullptr;
        } else {
            ok = ok && replace_file(temp_, target_.path);
            // After a failed rename temp_ stays set, so discard() unlinks the temporary.
            if (ok) temp_.clear();
        }
    } else if (delivery_ == Delivery::streamed) {
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
    } else if (ok) {
        // Opening a FIFO by path waits here until a reader has it open.
        int fd = open_target(target_);
        ok = fd >= 0 && copy_all(file_, fd);
        if (fd >= 0 && ::close(fd) != 0) ok = false;
    }
    if (!ok) error = cannot_write(target_.name);
    // For discard(), a together_ still set means failure, so success must clear it first.
    if (ok) together_ = nullptr;
    discard();
    return ok;
}

void OutputFile::discard() {
    int why = errno;  // the reason a caller may still report
    if (together_) together_->failed_ = true;
    together_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    forget_temporary(temp_slot_);
    temp_slot_ = -1;
    temp_.clear();
    errno = why;
}

bool write_output(const std::string& name, const void* data, size_t size, std::string& error) {
    OutputFile out;
    if (!out.open(name, error)) return false;
    // An empty output skips fwrite() but is still committed, so it makes an empty file. The early
    // returns leave the clean-up to the destructor.
    if (size > 0 && std::fwrite(data, 1, size, out.stream()) != size) {
        error = cannot_write(name);
        return false;
    }
    return out.commit(error);
}

}  // namespace host
