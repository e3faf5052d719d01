# A view of a folder that ignores letter case, as FAT does: a name finds the entry spelled in any
# case, and a new name spelled like an existing one in another case is that entry. The file
# numbers are the folder's own, so a file keeps one identity whatever spelling asks for it.
# Usage: caseless_fs.py FOLDER MOUNTPOINT (runs until unmounted).
import errno, os, sys
from fusepy import FUSE, FuseOSError, Operations

class CaseInsensitive(Operations):
    def __init__(self, root):
        self.root = root

    def _real(self, path):
        parts = [p for p in path.split('/') if p]
        cur = self.root
        for i, part in enumerate(parts):
            cand = os.path.join(cur, part)
            if os.path.lexists(cand):
                cur = cand
                continue
            found = None
            try:
                for name in os.listdir(cur):
                    if name.casefold() == part.casefold():
                        found = name
                        break
            except OSError:
                pass
            cur = os.path.join(cur, found if found else part)
        return cur

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)
    def chmod(self, path, mode): return os.chmod(self._real(path), mode)
    def chown(self, path, uid, gid): return os.chown(self._real(path), uid, gid)
    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        return {k: getattr(st, k) for k in ('st_atime', 'st_ctime', 'st_gid', 'st_mode',
                'st_mtime', 'st_nlink', 'st_size', 'st_uid', 'st_ino')}
    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self._real(path))
    def readlink(self, path): return os.readlink(self._real(path))
    def mknod(self, path, mode, dev): return os.mknod(self._real(path), mode, dev)
    def rmdir(self, path): return os.rmdir(self._real(path))
    def mkdir(self, path, mode): return os.mkdir(self._real(path), mode)
    def statfs(self, path):
        stv = os.statvfs(self._real(path))
        return {k: getattr(stv, k) for k in ('f_bavail', 'f_bfree', 'f_blocks', 'f_bsize',
                'f_favail', 'f_ffree', 'f_files', 'f_flag', 'f_frsize', 'f_namemax')}
    def unlink(self, path): return os.unlink(self._real(path))
    def symlink(self, name, target): return os.symlink(target, self._real(name))
    def rename(self, old, new): return os.rename(self._real(old), self._real(new))
    def link(self, target, name): return os.link(self._real(name), self._real(target))
    def utimens(self, path, times=None):
        if times is None:
            return os.utime(self._real(path))
        return os.utime(self._real(path), ns=tuple(int(t * 1e9) for t in times))
    def open(self, path, flags): return os.open(self._real(path), flags)
    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
    def read(self, path, length, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET); return os.read(fh, length)
    def write(self, path, buf, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET); return os.write(fh, buf)
    def truncate(self, path, length, fh=None):
        with open(self._real(path), 'r+') as f: f.truncate(length)
    def flush(self, path, fh): return os.fsync(fh)
    def release(self, path, fh): return os.close(fh)
    def fsync(self, path, fdatasync, fh): return os.fsync(fh)

if __name__ == '__main__':
    FUSE(CaseInsensitive(sys.argv[1]), sys.argv[2], foreground=True, use_ino=True, allow_other=False)
