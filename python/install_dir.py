"""Prints where this interpreter finds a module installed under the prefix given.

    python3 install_dir.py PREFIX

/usr gives Debian's dist-packages of the system, the user base (~/.local) the user site,
/usr/local the local dist-packages, and any other prefix PREFIX/lib/pythonX.Y/site-packages.
"""
import os
import site
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
schemes = sysconfig.get_scheme_names()
if prefix == "/usr" and "deb_system" in schemes:
    path = sysconfig.get_path("platlib", "deb_system", vars={"base": prefix, "platbase": prefix})
elif prefix == os.path.normpath(site.getuserbase()):
    path = sysconfig.get_path("platlib", "posix_user", vars={"userbase": prefix})
elif prefix == "/usr/local" and "posix_local" in schemes:
    path = sysconfig.get_path("platlib", "posix_local", vars={"base": "/usr", "platbase": "/usr"})
else:
    path = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
print(path)
