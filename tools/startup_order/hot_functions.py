#!/usr/bin/env python3
"""Prints, sorted, the mangled names of the functions of one object that ran in a callgrind
profile (run with --demangle=no): every function that executed at least one instruction."""
import re
import sys


def main():
    profile, wanted = sys.argv[1], sys.argv[2]
    objects, functions = {}, {}
    current_object = None
    ran = set()

    # callgrind writes a name once as "(id) name" and later as "(id)" alone.
    def named(table, text):
        match = re.match(r'\((\d+)\)(?: (.*))?$', text)
        if not match:
            return text
        if match.group(2) is not None:
            table[match.group(1)] = match.group(2)
        return table[match.group(1)]

    with open(profile, encoding='utf-8', errors='replace') as lines:
        for line in lines:
            line = line.rstrip('\n')
            if line.startswith('ob='):
                current_object = named(objects, line[3:])
            elif line.startswith('cob='):
                named(objects, line[4:])
            elif line.startswith('cfn='):
                named(functions, line[4:])
            elif line.startswith('fn='):
                function = named(functions, line[3:])
                if current_object and current_object.endswith('/' + wanted):
                    ran.add(function)
    names = set()
    for function in ran:
        # "'2" marks a recursion level; nameless code (PLT stubs, the start) is not ordered.
        function = re.sub(r"'\d+$", '', function)
        if function.startswith('0x') or function.startswith('('):
            continue
        names.add(function)
    for name in sorted(names):
        print(name)


if __name__ == '__main__':
    main()
