#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of the real vornic binary: lists and runs the cases of
every test_*.py beside this file over the shared harness (harness.py).

    vornic_e2e.py --exe build/app/vornic [--artifacts DIR] [TestClass.test_name ...]
    vornic_e2e.py --list
"""

import argparse
import glob
import importlib
import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402


def area_modules():
    return [importlib.import_module(os.path.basename(p)[:-3])
            for p in sorted(glob.glob(os.path.join(HERE, "test_*.py")))]


def case_classes():
    """Every test class by name, each from the module that defines it."""
    classes = {}
    for module in area_modules():
        for name, cls in vars(module).items():
            if (isinstance(cls, type) and issubclass(cls, unittest.TestCase)
                    and cls.__module__ == module.__name__):
                if name in classes:
                    sys.exit(f"test class {name} is defined twice")
                classes[name] = cls
    return classes


def list_cases():
    """Each case the build registers, once: `Class.test_name seconds`, the
    methods a class defines itself (not those it inherits)."""
    for name, cls in sorted(case_classes().items()):
        for method in sorted(vars(cls)):
            if method.startswith("test_"):
                print(f"{name}.{method} {getattr(cls, 'CTEST_TIMEOUT', 60)}")


def main():
    if sys.argv[1:] == ["--list"]:
        list_cases()
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true",
                        help="print each case and its time limit in seconds, and end")
    parser.add_argument("--exe", required=True, help="the built vornic binary")
    parser.add_argument("--artifacts", help="where screenshots of failures go")
    parser.add_argument("--blocking-canberra", help="folder of a libcanberra.so.0 whose play "
                        "never returns")
    parser.add_argument("tests", nargs="*", help="TestClass or TestClass.test_name")
    args = parser.parse_args()
    harness.EXE = os.path.abspath(args.exe)
    harness.ARTIFACTS = args.artifacts
    harness.BLOCKING_CANBERRA = args.blocking_canberra and os.path.abspath(args.blocking_canberra)
    missing = [t for t in harness.TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit(f"missing tools: {', '.join(missing)}")
    classes = case_classes()
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for test in args.tests or sorted(classes):
        name, _, method = test.partition(".")
        if name not in classes:
            sys.exit(f"no such test class: {name}")
        suite.addTest(loader.loadTestsFromName(method, classes[name]) if method
                      else loader.loadTestsFromTestCase(classes[name]))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
