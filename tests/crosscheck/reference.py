#!/usr/bin/env python3
"""Straightforward second reading of the packer, used to cross-check the C++
product byte for byte.  Slow on purpose: every stage is written the obvious
way so that a disagreement points at a misreading on one side or the other.

Usage: python3 reference.py input.blif out.net [options]   (like the product)
"""
import math
import os
import re
import struct
import sys

OPEN = -1
INPAD, OUTPAD, LUT, LATCH, EMPTY, LUT_AND_LATCH = -2, -1, 0, 1, 2, 3
MAXLUT = 7
INT_MAX = 2147483647
EPS = 1e-6
NEG_NAN = struct.unpack('<d', struct.pack('<Q', 0xFFF8000000000000))[0]
INF = float('inf')
HYP = os.environ.get('PLOXEN_REF_HYP')
HYP2 = os.environ.get('PLOXEN_REF_HYP2')
DEBUG = os.environ.get('PLOXEN_REF_DEBUG')


class Exit(Exception):
    def __init__(self, status):
        Exception.__init__(self)
        self.status = status


STDOUT = []
STDERR = []
OPEN_FILES = []


def out(s):
    STDOUT.append(s)


def err(s):
    STDERR.append(s)


def die(status, msg=None):
    if msg is not None:
        out(msg)
    raise Exit(status)


def die_err(status, msg):
    err(msg)
    raise Exit(status)


def f32(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(INF, x)


def fdiv(a, b):
    """IEEE division as the hardware does it (0/0 gives the negative default NaN)."""
    if b == 0:
        if a != a:
            return a
        if a == 0:
            return NEG_NAN
        neg = (math.copysign(1.0, a) < 0) != (math.copysign(1.0, b) < 0)
        return -INF if neg else INF
    return a / b


_CONV = re.compile(r'%([-+ #0]*)(\d*)(?:\.(\d+))?([diufeEgGsxc%])')


def cfmt(fmt, *args):
    res = []
    ai = 0
    last = 0
    for m in _CONV.finditer(fmt):
        res.append(fmt[last:m.start()])
        last = m.end()
        conv = m.group(4)
        if conv == '%':
            res.append('%')
            continue
        a = args[ai]
        ai += 1
        if conv in 'fFeEgG':
            a = float(a)
            if a != a:
                s = '-nan' if math.copysign(1.0, a) < 0 else 'nan'
                w = int(m.group(2) or 0)
                s = s.ljust(w) if '-' in m.group(1) else s.rjust(w)
                res.append(s)
                continue
        res.append(m.group(0) % a)
    res.append(fmt[last:])
    return ''.join(res)


def sat(x):
    return min(INT_MAX, x)


def to_i32_trunc(x):
    if x != x or x >= 2147483648.0 or x < -2147483648.0:
        return -2147483648
    return int(x)


# ---------------------------------------------------------------- files

class OutFile:
    def __init__(self, name):
        self.name = name
        self.chunks = []
        try:
            self.fh = open(name.encode('latin-1'), 'wb')
        except OSError:
            die(1, cfmt("Error opening file %s for %s access.\n", name, "w"))
        OPEN_FILES.append(self)

    def w(self, s):
        self.chunks.append(s)

    def flush(self):
        if self.chunks:
            self.fh.write(''.join(self.chunks).encode('latin-1'))
            self.chunks = []

    def close(self):
        self.flush()
        self.fh.close()
        OPEN_FILES.remove(self)


def read_input(name):
    try:
        with open(name.encode('latin-1'), 'rb') as fh:
            return fh.read().decode('latin-1')
    except OSError:
        die(1, cfmt("Error opening file %s for %s access.\n", name, "r"))


# ---------------------------------------------------------------- line reader

_DELIM = re.compile(r'[ \t\n]+')


def split_tokens(line):
    return [t for t in _DELIM.split(line) if t]


class LineReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.linenum = 0
        self.cont = 0
        self.toks = []
        self.ti = 0

    def rewind(self):
        self.pos = 0

    def fgets(self):
        self.cont = 0
        self.linenum += 1
        data = self.data
        if self.pos >= len(data):
            return None
        end = data.find('\n', self.pos, self.pos + 299)
        if end == -1:
            self.pos = min(len(data), self.pos + 299)
            self.too_long()
        line = data[self.pos:end + 1]
        self.pos = end + 1
        if line != '\n' and '\0' in line:
            self.too_long()
        h = line.find('#')
        if h != -1:
            line = line[:h]
        if len(line) >= 2 and line.endswith('\\\n'):
            line = line[:-2] + '\n'
            self.cont = 1
        return line

    def too_long(self):
        out(cfmt("Error on line %d -- line is too long for input buffer.\n", self.linenum))
        out(cfmt("All lines must be at most %d characters long.\n", 298))
        out("The problem could also be caused by a missing newline.\n")
        die(1)

    def first_token(self, line):
        self.toks = split_tokens(line)
        self.ti = 0
        return self.next_token()

    def next_token(self):
        while True:
            if self.ti < len(self.toks):
                t = self.toks[self.ti]
                self.ti += 1
                return t
            if not self.cont:
                return None
            line = self.fgets()
            if line is None:
                return None
            self.toks = split_tokens(line)
            self.ti = 0

    def rest(self):
        r = []
        while True:
            t = self.next_token()
            if t is None:
                return r
            r.append(t)


# ---------------------------------------------------------------- netlist

class Block:
    __slots__ = ('name', 'type', 'pin_count', 'nets', 'internal_probability',
                 'internal_density', 'function', 'rows')

    def __init__(self):
        self.name = ''
        self.type = EMPTY
        self.pin_count = 0
        self.nets = [OPEN] * (MAXLUT + 2)
        self.internal_probability = 0.0
        self.internal_density = 0.0
        self.function = None
        self.rows = []  # the truth-table rows read, to tell an OFF-set cover


class Net:
    __slots__ = ('name', 'num_pins', 'clusters_spanned', 'pins', 'probability',
                 'density', 'is_intercluster')

    def __init__(self, name):
        self.name = name
        self.num_pins = 0
        self.clusters_spanned = 0
        self.pins = []
        self.probability = 0.0
        self.density = 0.0
        self.is_intercluster = 0


class Netlist:
    def __init__(self):
        self.block = []
        self.net = []
        self.num_p_inputs = 0
        self.num_p_outputs = 0
        self.num_luts = 0
        self.num_latches = 0
        self.model = ''


def is_logic(t):
    return t in (LUT, LATCH, LUT_AND_LATCH)


# ---------------------------------------------------------------- BLIF reader

def read_blif(nl, blif_name, act_name, K):
    data = read_input(blif_name)
    rd = LineReader(data)
    table = {}          # name -> [net_index, appearances]
    names_in_order = []
    st = {'num_blocks': 0, 'last_lut_read': -1, 'previous_last_lut': -1}
    num_driver = []
    temp_num_pins = []
    counts = {}

    def add_net(name, driver, bnum, pas):
        node = table.get(name)
        if node is not None:
            if pas == 0:
                node[1] += 1
                return node[0]
            inet = node[0]
            n = nl.net[inet]
            n.num_pins += 1
            if driver:
                num_driver[inet] += 1
                n.pins[0] = bnum
            else:
                j = n.num_pins - num_driver[inet]
                if j >= temp_num_pins[inet]:
                    out(cfmt("Error:  Net #%d (%s) has no driver and will cause\n", inet, n.name))
                    out("memory corruption.\n")
                    die(1)
                n.pins[j] = bnum
            return inet
        if pas == 1:
            out("Error in add_net:  the second (load) pass could not\n")
            out(cfmt("find net %s in the symbol table.\n", name))
            die(1)
        idx = len(names_in_order)
        names_in_order.append(name)
        table[name] = [idx, 1]
        return idx

    def io_line(is_input, pas):
        for tok in rd.rest():
            st['num_blocks'] += 1
            bnum = st['num_blocks'] - 1
            inet = add_net(tok, is_input, bnum, pas)
            if pas == 1:
                b = nl.block[bnum]
                b.name = tok if is_input else 'out:' + tok
                b.pin_count = 1
                b.nets[0] = inet
                if is_input:
                    b.type = INPAD
                    nl.num_p_inputs += 1
                else:
                    b.type = OUTPAD
                    nl.num_p_outputs += 1

    def names_line(pas):
        st['last_lut_read'] = st['num_blocks']
        st['num_blocks'] += 1
        bnum = st['num_blocks'] - 1
        toks = []
        while True:
            t = rd.next_token()
            if t is None:
                break
            toks.append(t)
            if len(toks) > MAXLUT + 1:
                die_err(1, cfmt("Error:  LUT #%d has %d inputs.  Increase MAXLUT or check the netlist, line %d.\n",
                                bnum, MAXLUT, rd.linenum))
        if not toks:
            die(1, cfmt("Error:  .names line with no signals, line %d.\n", rd.linenum))
        if pas == 0:
            for t in toks:
                add_net(t, False, bnum, 0)
            return
        p = len(toks)
        b = nl.block[bnum]
        b.type = LUT
        b.pin_count = p
        b.function = ['0'] * (1 << K)
        for i in range(p - 1):
            b.nets[i + 1] = add_net(toks[i], False, bnum, 1)
        b.nets[0] = add_net(toks[p - 1], True, bnum, 1)
        for i in range(p, K + 2):
            b.nets[i] = OPEN
        b.name = toks[p - 1]
        nl.num_luts += 1

    def latch_line(pas):
        st['num_blocks'] += 1
        bnum = st['num_blocks'] - 1
        toks = rd.rest()
        if len(toks) != 5:
            die_err(1, cfmt("Error:  .latch does not have 5 parameters.\ncheck the netlist, line %d.\n", rd.linenum))
        if pas == 0:
            add_net(toks[0], False, bnum, 0)
            add_net(toks[1], False, bnum, 0)
            add_net(toks[3], False, bnum, 0)
            return
        b = nl.block[bnum]
        b.pin_count = 3
        b.type = LATCH
        b.nets[0] = add_net(toks[1], True, bnum, 1)
        b.nets[1] = add_net(toks[0], False, bnum, 1)
        b.nets[K + 1] = add_net(toks[3], False, bnum, 1)
        for i in range(2, K + 1):
            b.nets[i] = OPEN
        b.name = toks[1]
        nl.num_latches += 1

    def truth_row(line):
        llr = st['last_lut_read']
        if llr == -1:
            die(1, "error: function line in wrong place")
        b = nl.block[llr]
        if b.pin_count == 1:
            j = 0
            while j < len(line) and line[j] == ' ':
                j += 1
            if j >= len(line):
                die(1, cfmt("Error:  truth table row without an output value, line %d.\n", rd.linenum))
            outc = line[j]
            inp = ['-'] * K
        else:
            inp = []
            start = None
            for pos in range(K):
                if pos >= len(line):
                    break
                c = line[pos]
                if c == ' ':
                    start = pos + 1
                    break
                inp.append(c)
            else:
                start = K
            ended_by_text = start is None
            while len(inp) < K:
                inp.append('-')
            outc = None
            if not ended_by_text:
                j = start
                while j < len(line) and line[j] == ' ':
                    j += 1
                if j < len(line) and line[j] != '\n':
                    outc = line[j]
            if outc is None:
                die(1, cfmt("Error:  truth table row without an output value, line %d.\n", rd.linenum))
        if llr != st['previous_last_lut']:
            b.function = ['0'] * (1 << K)
            b.rows = []
            st['previous_last_lut'] = llr
        b.rows.append((inp, outc))
        fn = b.function
        for m in range(1 << K):
            ok = True
            for j in range(K):
                c = inp[j]
                if c != '-':
                    digit = '1' if (m >> (K - 1 - j)) & 1 else '0'
                    if c != digit:
                        ok = False
                        break
            if ok:
                fn[m] = outc

    for pas in (0, 1):
        if pas == 1:
            nn = len(names_in_order)
            nl.net = [Net(names_in_order[i]) for i in range(nn)]
            nl.block = [Block() for _ in range(st['num_blocks'])]
            num_driver[:] = [0] * nn
            temp_num_pins[:] = [0] * nn
            for name, (idx, app) in table.items():
                nl.net[idx].pins = [0] * app
                temp_num_pins[idx] = app
        counts = {'i': 0, 'o': 0, 'm': 0, 'e': 0}
        nl.num_p_inputs = nl.num_p_outputs = nl.num_luts = nl.num_latches = 0
        st['num_blocks'] = 0
        for sub in (1, 2, 3):
            rd.linenum = 0
            while True:
                line = rd.fgets()
                if line is None:
                    break
                tok = rd.first_token(line)
                if tok is None:
                    continue
                stop = False
                if tok == '.inputs':
                    st['last_lut_read'] = -1
                    if sub == 1:
                        io_line(True, pas)
                        stop = True
                    else:
                        if sub == 3 and pas == 1:
                            counts['i'] += 1
                        rd.rest()
                elif tok == '.outputs':
                    st['last_lut_read'] = -1
                    if sub == 2:
                        io_line(False, pas)
                        stop = True
                    else:
                        if sub == 3 and pas == 1:
                            counts['o'] += 1
                        rd.rest()
                elif tok == '.model':
                    st['last_lut_read'] = -1
                    t = rd.next_token()
                    if sub == 3 and pas == 1:
                        nl.model = t if t is not None else ''
                        counts['m'] += 1
                    rd.rest()
                elif tok == '.end':
                    st['last_lut_read'] = -1
                    if sub == 3 and pas == 1:
                        counts['e'] += 1
                    rd.rest()
                elif tok == '.names':
                    if sub == 3:
                        names_line(pas)
                    else:
                        rd.rest()
                elif tok == '.latch':
                    if sub == 3:
                        st['last_lut_read'] = -1
                        latch_line(pas)
                    else:
                        st['last_lut_read'] = -1
                        rd.rest()
                else:
                    if sub == 3 and pas == 1:
                        truth_row(line)
                    rd.rest()
                if stop:
                    break
            rd.rewind()

    # checks
    fatal = 0
    for key, word in (('i', '.inputs'), ('o', '.outputs'), ('m', '.model'), ('e', '.end')):
        if counts[key] != 1:
            out(cfmt("Warning:  found %d %s lines; expected 1.\n", counts[key], word))
            fatal += 1
    for i, n in enumerate(nl.net):
        if num_driver[i] != 1:
            out(cfmt("Warning:  net %s has %d signals driving it.\n", n.name, num_driver[i]))
            fatal += 1
        if n.num_pins - num_driver[i] <= 0:
            drv = n.pins[0]
            if nl.block[drv].type == INPAD:
                out(cfmt("Warning:  Input %s is unused; removing it.\n", nl.block[drv].name))
                n.pins[0] = OPEN
                nl.block[drv].type = EMPTY
            else:
                out(cfmt("Warning:  net %s has no fanout.\n", n.name))
                fatal += 1
        if n.name == 'open':
            out(cfmt("Warning:  net #%d has the reserved name %s.\n", i, n.name))
            fatal += 1
    for i, b in enumerate(nl.block):
        if b.type == LUT:
            if b.pin_count <= 1:
                out(cfmt("Warning:  logic block #%d with output %s has only %d pin.\n", i, b.name, b.pin_count))
                if b.pin_count == 1:
                    out("\tPin is an output -- may be a constant generator.\n")
                    out("\tNon-fatal error.\n")
                else:
                    fatal += 1
            if b.pin_count > K + 1:
                out(cfmt("Warning:  logic block #%d with output %s has %d pins.\n", i, b.name, b.pin_count))
                fatal += 1
        elif b.type == LATCH:
            if b.pin_count != 3:
                out(cfmt("Warning:  Latch #%d with output %s has %d pin(s).\n", i, b.name, b.pin_count))
                fatal += 1
        else:
            if b.pin_count != 1:
                out(cfmt("Warning:  io block #%d with output %s of type %dhas %d pins.\n",
                         i, b.name, b.type, b.pin_count))
                fatal += 1
    if fatal > 0:
        die(1, cfmt("Found %d fatal errors in the input netlist.\n", fatal))
    if act_name != '':
        read_activity(nl, act_name, table)
    for b in nl.block:
        if b.function is not None:
            if b.rows and all(outc == '0' for _, outc in b.rows):
                b.function = off_set_function(b.rows, K)
            b.function = ''.join(b.function)


def covers(inp, m, K):
    for j in range(K):
        c = inp[j]
        if c != '-' and c != ('1' if (m >> (K - 1 - j)) & 1 else '0'):
            return False
    return True


def off_set_function(rows, K):
    # Rows that all end in '0' list where the function is 0; it is 1 everywhere else.
    return ['0' if any(covers(inp, m, K) for inp, _ in rows) else '1' for m in range(1 << K)]


# ---------------------------------------------------------------- activity reader

_STRTOD = re.compile(
    r'[ \t\n\v\f\r]*([+-]?)(?:'
    r'(0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?[0-9]+)?)'
    r'|((?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)'
    r'|([iI][nN][fF](?:[iI][nN][iI][tT][yY])?)'
    r'|([nN][aA][nN](?:\([0-9A-Za-z_]*\))?))')


def strtod_prefix(s):
    """Value of the longest numeric prefix, or None when there is none."""
    m = _STRTOD.match(s)
    if not m:
        return None
    sign = -1.0 if m.group(1) == '-' else 1.0
    if m.group(2):
        h = m.group(2)
        if 'p' not in h.lower():
            h = h + 'p0'
        if h.lower().startswith('0x.') or h.lower().startswith('0xp'):
            pass
        try:
            v = float.fromhex(h)
        except (ValueError, OverflowError):
            v = INF
        return math.copysign(v, sign) if v == v else v
    if m.group(3):
        return sign * float(m.group(3))
    if m.group(4):
        return sign * INF
    nan = float('nan')
    return math.copysign(abs(nan), sign)


def read_activity(nl, name, table):
    if len(nl.net) == 0:
        die(255, "Error reading activity file.  Must read netlist first")
    for n in nl.net:
        n.probability = -1.0
        n.density = -1.0
    data = read_input(name)
    rd = LineReader(data)
    rd.linenum = 0
    error = False
    while True:
        line = rd.fgets()
        if line is None:
            break
        fields = [t for t in re.split(r'[ \t\n]+', line) if t]
        if not fields:
            continue
        if len(fields) < 2:
            out(cfmt("Error: net %s has no activity value, line %d of the activity file.\n",
                     fields[0], rd.linenum))
            error = True
            continue
        v = strtod_prefix(fields[1])
        if v is None:
            v = 0.0
        v = f32(v)
        node = table.get(fields[0])
        if node is not None:
            n = nl.net[node[0]]
            n.density = v
            n.probability = 0.5
        else:
            out(cfmt("Error: net %s found in activity file, but it does not exist\n", fields[0]))
            out("in the .blif file.\n")
            error = True
    for n in nl.net:
        # a density that is not a number counts as missing, as a negative one does
        if not (n.probability >= 0) or not (n.density >= 0):
            out(cfmt("Error: Activity file does not contain signal %s\n", n.name))
            error = True
    if error:
        die(255)


# ---------------------------------------------------------------- echo

def echo_input(nl, blif_name, K, echo_name):
    nb, nn = len(nl.block), len(nl.net)
    out(cfmt("Input netlist file: %s  Model: %s\n", blif_name, nl.model))
    out(cfmt("Primary Inputs: %d.  Primary Outputs: %d.\n", nl.num_p_inputs, nl.num_p_outputs))
    out(cfmt("LUTs: %d.  Latches: %d.\n", nl.num_luts, nl.num_latches))
    out(cfmt("Total Blocks: %d.  Total Nets: %d\n", nb, nn))
    f = OutFile(echo_name)
    f.w(cfmt("Input netlist file: %s  Model: %s\n", blif_name, nl.model))
    f.w(cfmt("num_p_inputs: %d, num_p_outputs: %d, num_luts: %d, num_latches: %d\n",
             nl.num_p_inputs, nl.num_p_outputs, nl.num_luts, nl.num_latches))
    f.w(cfmt("num_blocks: %d, num_nets: %d\n", nb, nn))
    f.w("\nNet\tName\t\t#Pins\tDriver\tRecvs.\n")
    for i, n in enumerate(nl.net):
        f.w(cfmt("\n%d\t%s\t", i, n.name))
        if len(n.name) < 8:
            f.w("\t")
        f.w(cfmt("%d", n.num_pins))
        for p in n.pins[:n.num_pins]:
            f.w(cfmt("\t%d", p))
    f.w("\n\n\nBlocks\t\t\tBlock Type Legend:\n")
    f.w(cfmt("\t\t\tINPAD = %d\tOUTPAD = %d\n", INPAD, OUTPAD))
    f.w(cfmt("\t\t\tLUT = %d\t\tLATCH = %d\n", LUT, LATCH))
    f.w(cfmt("\t\t\tEMPTY = %d\tLUT_AND_LATCH = %d\n\n", EMPTY, LUT_AND_LATCH))
    f.w("\nBlock\tName\t\tType\t#Nets\tOutput\tInputs" + "\t" * K + "Clock\n\n")
    for i, b in enumerate(nl.block):
        f.w(cfmt("\n%d\t%s\t", i, b.name))
        if len(b.name) < 8:
            f.w("\t")
        f.w(cfmt("%d\t%d", b.type, b.pin_count))
        if b.type in (INPAD, OUTPAD, EMPTY):
            rng = [0]
        else:
            rng = range(K + 2)
        for j in rng:
            x = b.nets[j]
            f.w("\tOPEN" if x == OPEN else cfmt("\t%d", x))
    f.w("\n")
    f.close()


# ---------------------------------------------------------------- packing

def pack_luts_and_ffs(nl, K):
    for b in nl.block:
        b.internal_probability = 0.0
        b.internal_density = 0.0
    for fi, F in enumerate(nl.block):
        if F.type != LATCH:
            continue
        d = F.nets[1]
        c = F.nets[K + 1]
        dn = nl.net[d]
        if dn.num_pins != 2:
            continue
        li = dn.pins[0]
        if li == OPEN or nl.block[li].type != LUT:
            continue
        L = nl.block[li]
        dn.pins[0] = OPEN
        L.internal_probability = dn.probability
        L.internal_density = dn.density
        L.pin_count += 1
        L.name, F.name = F.name, L.name
        q = F.nets[0]
        L.nets[0] = q
        L.nets[K + 1] = c
        F.type = EMPTY
        L.type = LUT_AND_LATCH
        for x in (q, c):
            pins = nl.net[x].pins
            for k in range(nl.net[x].num_pins):
                if pins[k] == fi:
                    pins[k] = li


def compress_netlist(nl, K):
    net_map = []
    nn = 0
    for n in nl.net:
        if n.pins[0] != OPEN:
            net_map.append(nn)
            nn += 1
        else:
            net_map.append(OPEN)
    blk_map = []
    nb = 0
    for b in nl.block:
        if b.type != EMPTY:
            blk_map.append(nb)
            nb += 1
        else:
            blk_map.append(OPEN)
    if nn != len(nl.net) or nb != len(nl.block):
        new_nets = []
        for i, n in enumerate(nl.net):
            if net_map[i] == OPEN:
                continue
            n.pins = [blk_map[p] if p != OPEN else OPEN for p in n.pins]
            new_nets.append(n)
        nl.net = new_nets
        new_blocks = []
        for i, b in enumerate(nl.block):
            if blk_map[i] == OPEN:
                continue
            rng = [0] if b.type in (INPAD, OUTPAD) else range(K + 2)
            for j in rng:
                if b.nets[j] != OPEN:
                    b.nets[j] = net_map[b.nets[j]]
            new_blocks.append(b)
        nl.block = new_blocks
    nl.num_p_inputs = sum(1 for b in nl.block if b.type == INPAD)
    nl.num_p_outputs = sum(1 for b in nl.block if b.type == OUTPAD)


def alloc_and_load_is_clock(nl, global_clocks, K):
    is_clock = [0] * len(nl.net)
    count = 0
    for b in nl.block:
        if b.type in (LATCH, LUT_AND_LATCH):
            c = b.nets[K + 1]
            if not is_clock[c]:
                count += 1
            is_clock[c] = 1
    if count > 1 and global_clocks:
        out(cfmt("Warning:  circuit contains %d clocks.\n", count))
        out("          All will be marked global.\n")
    return is_clock


def num_input_pins(nl, bi):
    b = nl.block[bi]
    if b.type == LUT:
        return b.pin_count - 1
    if b.type in (LATCH, LUT_AND_LATCH):
        return b.pin_count - 2
    die(1, cfmt("Error in num_input_pins:  Unexpected block type %d\n for block %d.  Aborting.\n", b.type, bi))


def unclustered_stats(nl, K):
    N = len(nl.block) - nl.num_p_inputs - nl.num_p_outputs
    out("\nUnclustered Netlist Statistics:\n\n")
    out(cfmt("%d Logic Blocks.\n", N))
    min_in, max_in, sum_in = K + 1, -1, 0
    min_cl, max_cl, sum_cl = 2, -1, 0
    for bi, b in enumerate(nl.block):
        if is_logic(b.type):
            ni = num_input_pins(nl, bi)
            nc = 1 if b.nets[K + 1] != OPEN else 0
            min_in = min(min_in, ni)
            max_in = max(max_in, ni)
            sum_in += ni
            min_cl = min(min_cl, nc)
            max_cl = max(max_cl, nc)
            sum_cl += nc
    out("\n\t\t\tAverage\t\tMin\tMax\n")
    out(cfmt("Logic Blocks / Cluster\t%f\t%d\t%d\n", 1.0, 1, 1))
    out(cfmt("Used Inputs / Cluster\t%f\t%d\t%d\n", fdiv(f32(sum_in), f32(N)), min_in, max_in))
    out(cfmt("Used Clocks / Cluster\t%f\t%d\t%d\n", fdiv(f32(sum_cl), f32(N)), min_cl, max_cl))
    out("\n")


# ---------------------------------------------------------------- timing

class Timing:
    def __init__(self, nl, K, is_clock):
        self.nl = nl
        self.K = K
        self.is_clock = is_clock
        self.previous_cluster = -1
        self.crit_f = OutFile("ploxen_critical_path.echo")
        self.len_f = OutFile("ploxen_critical_length.echo")
        hdr = "%7s %7s %7s %7s %8s %8s\n"
        self.len_f.w(cfmt(hdr, "", "Num", "", "Num", "Avg", "Avg"))
        self.len_f.w(cfmt(hdr, "Cluster", "Blocks", "Crit", "Crit", "Dist", "Pt to Pt"))
        self.len_f.w(cfmt(hdr, "Num", "Packed", "Dist", "Conn", "Sinks", "Dist"))
        self.len_f.w(cfmt(hdr, "-------", "-------", "-------", "-------", "--------", "--------"))
        nb = len(nl.block)
        self.arrival = [-1.0] * nb
        self.required = [10000.0] * nb
        self.paths_from = [1] * nb
        self.paths_to = [1] * nb
        self.criticality = [-1.0] * nb
        self.critindex = [0] * nb
        self.npn = []
        for b in nl.block:
            self.npn.append([-1] * (1 if b.type in (INPAD, OUTPAD) else K + 1))
        for ni, n in enumerate(nl.net):
            if n.pins[0] == OPEN:
                continue
            for p in range(n.num_pins):
                bi = n.pins[p]
                b = nl.block[bi]
                if b.type == INPAD:
                    self.npn[bi][0] = 0
                elif b.type == OUTPAD:
                    self.npn[bi][0] = p
                else:
                    if p == 0:
                        self.npn[bi][0] = 0
                    else:
                        for j in range(1, K + 1):
                            if b.nets[j] == ni:
                                self.npn[bi][j] = p
        self.pin_arrival = [[0.0] * n.num_pins for n in nl.net]
        self.pin_slack = [[-1.0] * n.num_pins for n in nl.net]
        self.fcrit = [[-1.0] * n.num_pins for n in nl.net]
        self.bcrit = [[-1.0] * n.num_pins for n in nl.net]
        self.is_source = [0] * nb
        self.is_sink = [0] * nb
        self.sources = []
        self.sinks = []
        for bi, b in enumerate(nl.block):
            src = b.type in (INPAD, LATCH, LUT_AND_LATCH) or (b.type != OUTPAD and b.pin_count == 1)
            snk = b.type in (OUTPAD, LATCH, LUT_AND_LATCH) or (
                b.type != INPAD and b.nets[0] != OPEN and is_clock[b.nets[0]])
            if src:
                self.sources.append(bi)
                self.is_source[bi] = 1
                self.arrival[bi] = 0.0
            if snk:
                self.sinks.append(bi)
                self.is_sink[bi] = 1
        self.in_count = [0] * nb
        self.out_count = [0] * nb
        for bi, b in enumerate(nl.block):
            if b.type == OUTPAD:
                self.in_count[bi] = 1
            elif b.type == INPAD:
                self.in_count[bi] = 0
            elif b.type == LUT:
                self.in_count[bi] = b.pin_count - 1
            else:
                self.in_count[bi] = b.pin_count - 2
            if b.type == OUTPAD:
                self.out_count[bi] = 0
            elif is_clock[b.nets[0]]:
                self.out_count[bi] = 0
            elif b.type == INPAD:
                self.out_count[bi] = 1
            else:
                self.out_count[bi] = nl.net[b.nets[0]].num_pins - 1
        self.mnps = None
        self.dsv = None
        self.indexofcrit = 0

    def get_net_pin_number(self, b, p):
        return self.npn[b][p]

    def timing_inputs(self, b):
        blk = self.nl.block[b]
        if blk.type == OUTPAD:
            return [0]
        return range(1, self.K + 1)

    def calculate(self, bd, inter, intra, num_clusters, num_blocks_clustered, cob):
        nl = self.nl
        K = self.K
        is_clock = self.is_clock
        nb = len(nl.block)
        blocks = nl.block
        nets = nl.net

        def net_delay(u, v):
            cu = cob[u]
            if cu == cob[v] and cu != -1:
                return intra
            return inter

        in_rem = list(self.in_count)
        out_rem = list(self.out_count)
        in_dq = list(self.is_source)
        in_rq = list(self.is_sink)
        arrival = self.arrival
        for b in range(nb):
            arrival[b] = 0.0
            self.paths_from[b] = 1
            self.paths_to[b] = 1
            self.criticality[b] = -1.0
        T = 0.0
        w = 0
        S = 0.0
        c = 0
        F = 0
        q = list(self.sources)
        qi = 0
        while qi < len(q):
            u = q[qi]
            qi += 1
            bu = blocks[u]
            if bu.type == OUTPAD:
                continue
            o = bu.nets[0]
            if o == OPEN or is_clock[o]:
                continue
            on = nets[o]
            if on.num_pins <= 1:
                continue
            for p in range(1, on.num_pins):
                v = on.pins[p]
                d = net_delay(u, v)
                S = f32(S + (bd + d))
                if self.is_source[u]:
                    a = f32(bd + d)
                else:
                    a = f32(d + arrival[u] + bd)
                av = arrival[v]
                if abs(av - a) < EPS:
                    self.paths_from[v] = sat(self.paths_from[v] + (1 if self.is_source[u] else self.paths_from[u]))
                elif a > av:
                    self.paths_from[v] = 1 if self.is_source[u] else self.paths_from[u]
                self.pin_arrival[o][p] = a
                if a > arrival[v]:
                    arrival[v] = a
                if abs(a - T) >= EPS and a > T:
                    T = a
                    w = v
                in_rem[v] -= 1
                if in_rem[v] == 0:
                    if not in_dq[v]:
                        q.append(v)
                    in_dq[v] = 1
                elif in_rem[v] < 0:
                    die(1, "ERROR in distance_from_sources, a block has been discoveredmore times than its number of inputs warrants")
                c += 1
                F = max(F, self.paths_from[v])
        acc = 0
        for s in self.sinks:
            acc = to_i32_trunc(acc + arrival[s])
        A_sum = acc
        critical_path_end = w
        required = self.required
        for b in range(nb):
            required[b] = T
        R = 0
        q = list(self.sinks)
        qi = 0
        while qi < len(q):
            v = q[qi]
            qi += 1
            bv = blocks[v]
            if bv.type == INPAD:
                continue
            for k in self.timing_inputs(v):
                x = bv.nets[k]
                if x == OPEN:
                    continue
                u = nets[x].pins[0]
                d = net_delay(u, v)
                r = f32(required[v] - d - bd)
                out_rem[u] -= 1
                if abs(arrival[u] - r) < EPS:
                    self.paths_to[u] = sat(self.paths_to[u] + (1 if self.is_sink[v] else self.paths_to[v]))
                elif r < required[u]:
                    self.paths_to[u] = 1 if self.is_sink[v] else self.paths_to[v]
                R = max(R, self.paths_to[u])
                if not self.is_sink[u] and r < required[u]:
                    required[u] = r
                if out_rem[u] == 0 and not in_rq[u]:
                    in_rq[u] = 1
                    q.append(u)
        D = 10000.0
        nD = 0
        E = 0.0
        for b in range(nb):
            bb = blocks[b]
            if bb.type == INPAD:
                continue
            for k in self.timing_inputs(b):
                x = bb.nets[k]
                if x == OPEN:
                    continue
                qq = self.npn[b][k]
                s = f32(required[b] - self.pin_arrival[x][qq])
                if s < EPS:
                    s = 0.0
                self.pin_slack[x][qq] = s
                if abs(s - D) < EPS:
                    nD += 1
                elif s < D:
                    D = s
                    nD = 1
                E = max(E, s)
        if self.mnps is None:
            self.mnps = [0.0] * nb
            self.dsv = [0.0] * nb
        FR = float(F) + float(R)
        for b in range(nb):
            ps = float(self.paths_from[b]) + float(self.paths_to[b])
            self.mnps[b] = f32(fdiv(ps * 0.01, FR))
            self.dsv[b] = f32(fdiv(arrival[b] * 0.0001, T))
        for b in range(nb):
            bb = blocks[b]
            if bb.type == INPAD:
                continue
            for k in self.timing_inputs(b):
                x = bb.nets[k]
                if x == OPEN:
                    continue
                qq = self.npn[b][k]
                u = nets[x].pins[0]
                if E > EPS:
                    H = 1.0 - fdiv(self.pin_slack[x][qq], E)
                    if HYP == 'H32':
                        # the product rounds the slack term (see FINDINGS.md)
                        H = f32(H)
                else:
                    H = 1.0
                fc = f32(H + self.mnps[u] + self.dsv[u])
                bc = f32(H + self.mnps[b] + self.dsv[b])
                self.fcrit[x][qq] = fc
                self.bcrit[x][qq] = bc
                if cob[b] == -1 and bc > self.criticality[b]:
                    self.criticality[b] = bc
        heapsort(self.critindex, self.criticality, nb)
        self.indexofcrit = 0
        m = num_clusters - 1
        if m != self.previous_cluster:
            self.len_f.w("\n")
            self.previous_cluster = m
        self.len_f.w(cfmt("%7d %7d  %7.2f %7d %8.5f %8.5f\n", m, num_blocks_clustered, T, nD,
                          fdiv(float(A_sum), float(len(self.sinks))), fdiv(S, float(c))))
        return critical_path_end

    def most_critical_unclustered(self, cob):
        for i in range(self.indexofcrit, len(self.critindex)):
            b = self.critindex[i]
            if cob[b] == -1:
                self.indexofcrit = i + 1
                return b
        return -1

    def report(self, bd, inter, intra, end, cluster_size, reporting, cob):
        f = self.crit_f
        nl = self.nl
        if reporting:
            f.w("Using the following values, the most critical path is determined\n")
            f.w(cfmt("block_delay=             %5.2f\n", bd))
            f.w(cfmt("inter_cluster_net_delay= %5.2f\n", inter))
            f.w(cfmt("intra_cluter_net_delay=  %5.2f\n\n", intra))
            f.w("Critical path is reported from output to input\n\n")
        b = end
        first = True
        clusters = 1 if cob[b] != -2 else 0
        clusterable = 0
        nblocks = 0
        ext = 0
        result = 1
        on_path = set()
        while True:
            on_path.add(b)
            if reporting:
                f.w(cfmt("Block #%5d \tName:%14s \tArrival Time=%7.2f \tCluster=%5d\n",
                         b, nl.block[b].name, self.arrival[b], cob[b]))
            if cob[b] == -1:
                result = 0
            nblocks += 1
            if cob[b] != -2:
                clusterable += 1
            if self.is_source[b] and not first:
                break
            best = 0.0
            bx = -1
            for k in self.timing_inputs(b):
                x = nl.block[b].nets[k]
                if x == OPEN:
                    continue
                cr = self.fcrit[x][self.npn[b][k]]
                if cr > best:
                    best = cr
                    bx = x
            if bx == -1:
                break
            u = nl.net[bx].pins[0]
            if u in on_path and not self.is_source[u]:
                break
            if cob[u] == -1:
                clusters += 1
                ext += 1
            elif cob[u] != cob[b]:
                ext += 1
                if cob[u] != -2:
                    clusters += 1
            if reporting:
                f.w(cfmt("Net   #%5d \tName:%14s \tCriticality =%9.5f\n", bx, nl.net[bx].name, best))
            first = False
            b = u
        if reporting:
            f.w(cfmt("\n\n%d clusterable blocks packed into %d Clusters of size %d\n",
                     clusterable, clusters, cluster_size))
            f.w(cfmt("Total Number of Blocks on Crit Path= %d\n", nblocks))
            f.w(cfmt("Number of external nets on Crit Path=%d\n", ext))
            f.w("\n\n")
        return result

    def close(self):
        self.crit_f.close()
        self.len_f.close()


def heapsort(index, value, n):
    if n <= 0:
        return
    h = [0] * (n + 1)

    def val(e):
        return value[e - 1]
    h[1] = 1
    for i in range(2, n + 1):
        h[i] = i
        j = i
        while j > 1 and val(h[j // 2]) > val(h[j]):
            h[j // 2], h[j] = h[j], h[j // 2]
            j //= 2
    for size in range(n, 0, -1):
        e = h[1]
        h[1] = h[size]
        last = size - 1
        j = 1
        while True:
            ch = 2 * j
            if ch > last:
                break
            if ch + 1 <= last and val(h[ch]) > val(h[ch + 1]):
                ch += 1
            if val(h[ch]) <= val(h[j]):
                h[ch], h[j] = h[j], h[ch]
                j = ch
            else:
                break
        index[size - 1] = e - 1


# ---------------------------------------------------------------- net metrics

def pre_calc_met(nl, K, fp, fp1):
    nets = nl.net
    blocks = nl.block
    qual = [n.num_pins >= 2 and n.name not in ('clk', 'pclk') for n in nets]
    blist = [None] * len(nets)
    nlist = [[] for _ in blocks]
    for ni, n in enumerate(nets):
        if not qual[ni]:
            continue
        seen = set()
        lst = []
        for p in n.pins[:n.num_pins]:
            if p not in seen:
                seen.add(p)
                lst.append(p)
        blist[ni] = lst
        for b in lst:
            nlist[b].append(ni)
    used = [lst[:K + 1] for lst in nlist]
    BIG = 4294967296.0
    import heapq
    for ni, n in enumerate(nets):
        if not qual[ni]:
            continue
        lst = blist[ni]
        mx = 0.0
        pads = [b for b in lst if blocks[b].type in (INPAD, OUTPAD)]
        S = -1
        for b in lst:
            if blocks[b].type not in (INPAD, OUTPAD):
                S = b
                break
        if S != -1:
            dests = []
            after = False
            for b in lst:
                if b == S:
                    after = True
                    continue
                if after and blocks[b].type not in (INPAD, OUTPAD):
                    dests.append(b)
            # one bounded search from S serves every destination: the search
            # is the same up to the step that settles each of them
            dist = {S: 0.0}
            settled = {S: (0, 0.0)}
            heap = []
            u = S
            step = 0
            pending = set(dests)
            while pending:
                step += 1
                du = dist[u]
                wmin = {}
                for m in used[u]:
                    if m == ni:
                        continue
                    wm = nets[m].num_pins * 0.5
                    for v in blist[m]:
                        if v in settled:
                            continue
                        if v not in wmin or wm < wmin[v]:
                            wmin[v] = wm
                for v, wv in wmin.items():
                    cand = wv + du
                    if cand < dist.get(v, BIG):
                        dist[v] = f32(cand)
                        heapq.heappush(heap, (dist[v], v))
                cnd = -1
                while heap:
                    dv, v = heapq.heappop(heap)
                    if v in settled or dist[v] != dv:
                        continue
                    cnd = v
                    break
                if cnd == -1:
                    break
                settled[cnd] = (step, dist[cnd])
                pending.discard(cnd)
                if step == 1000:
                    break
                u = cnd
            for D in dests:
                if D in settled:
                    st, d = settled[D]
                else:
                    st, d = -1, 0.0
                if d > mx:
                    if st == 1000:
                        kind = "Pad Connected Net" if pads or any(
                            blocks[p].type in (INPAD, OUTPAD) for p in n.pins[:n.num_pins]) else "Non Pad Connected Net"
                        fp1.w(cfmt("%s\t%d\t%f\t%d\t" + kind + "\n\n", n.name, n.num_pins, d, 1000))
                    mx = d
        fp.w(cfmt("%s\t%f\n", n.name, mx))


# ---------------------------------------------------------------- clustering

class Clustering:
    def __init__(self, nl, o, K, is_clock):
        self.nl = nl
        self.o = o
        self.K = K
        self.is_clock = is_clock

    # ---- 3.1
    def num_ext_inputs(self, b):
        blk = self.nl.block[b]
        n = num_input_pins(self.nl, b)
        for i in range(1, self.K + 1):
            if blk.nets[i] == blk.nets[0]:
                n -= 1
        return n

    def clocks_feasible(self, b, inputs_left, clocks_left):
        clk = self.nl.block[b].nets[self.K + 1]
        if clk == OPEN:
            return clocks_left >= 0
        c = self.npin[clk]
        if c == 0:
            return clocks_left - 1 >= 0
        if c == 1:
            if self.noic[clk] == 1:
                return clocks_left - 1 >= 0
            return clocks_left >= 0
        return clocks_left >= 0

    def inputs_and_clocks_feasible(self, b, inputs_left, clocks_left):
        blk = self.nl.block[b]
        n = inputs_left
        o = blk.nets[0]
        if self.npin[o] > 0 and self.is_clock[o] == 0:
            n += 1
        for i in range(1, self.K + 1):
            x = blk.nets[i]
            if x != OPEN and self.npin[x] == 0 and x != o:
                n -= 1
        return self.clocks_feasible(b, n, clocks_left) and n >= 0

    # ---- 3.2
    def mark(self, n, is_global, b, p):
        net = self.nl.net[n]
        if self.npin[n] == 0:
            self.marked_nets.append(n)
        if not is_global:
            if self.npin[n] == 0:
                net.clusters_spanned += 1
                if net.num_pins <= 3 and net.clusters_spanned == 1:
                    w = 3.0 * net.density
                else:
                    w = float(net.density)
                s = 1 if self.nofdbi[n] else 0
                for k in range(s, net.num_pins):
                    u = net.pins[k]
                    if self.cob[u] == -1:
                        if self.sharinggain[u] == -10000:
                            self.marked_blocks.append(u)
                            self.powergain[u] = f32(w)
                            self.sharinggain[u] = 1
                            self.hillgain[u] = 1 - self.num_ext_inputs(u)
                        else:
                            self.powergain[u] = f32(self.powergain[u] + w)
                            self.sharinggain[u] += 1
                            self.hillgain[u] += 1
            if self.o['connection_driven'] and self.is_clock[n] == 0:
                if p != 0:
                    u = net.pins[0]
                    if self.cob[u] == -1:
                        self.connectiongain[u] += 1
                else:
                    for k in range(1, net.num_pins):
                        u = net.pins[k]
                        if self.cob[u] == -1:
                            self.connectiongain[u] += 1
            elif self.o['timing_driven']:
                self.update_length_gain_values(n, b, p)
        self.npin[n] += 1

    def update_length_gain_values(self, n, b, p):
        if self.is_clock[n]:
            return
        net = self.nl.net[n]
        t = self.timing
        if p == 0:
            s = 1 if self.nofdbi[n] else 0
            for k in range(s, net.num_pins):
                u = net.pins[k]
                if self.cob[u] == -1:
                    c = t.bcrit[n][k]
                    if c > self.lengthgain[u]:
                        self.lengthgain[u] = c
        else:
            u = net.pins[0]
            if self.cob[u] == -1:
                c = t.fcrit[n][t.get_net_pin_number(b, p)]
                if c > self.lengthgain[u]:
                    self.lengthgain[u] = c

    def recompute_length_gain_values(self):
        K = self.K
        for u in self.marked_blocks:
            self.lengthgain[u] = 0.0
        for m in self.members[:self.num_members]:
            blk = self.nl.block[m]
            o = blk.nets[0]
            if o != OPEN and (self.is_clock[o] == 0 or not self.o['global_clocks']):
                self.update_length_gain_values(o, m, 0)
            for i in range(1, K + 1):
                x = blk.nets[i]
                if x != OPEN:
                    self.update_length_gain_values(x, m, i)

    def combine_gains(self):
        o = self.o
        a = o['alpha']
        beta = o['beta']
        for u in self.marked_blocks:
            if o['connection_driven']:
                g = a * self.connectiongain[u] + (1.0 - a) * self.sharinggain[u]
            elif o['timing_driven'] and not o['power_driven']:
                g = a * self.lengthgain[u] + self.gfens * self.sharinggain[u]
            elif o['timing_driven'] and o['power_driven']:
                pt = 0.0 if self.avg_dens == 0 else self.pgfens * self.powergain[u] / self.avg_dens
                g = a * self.lengthgain[u] + self.gfens * self.sharinggain[u] + pt
            elif o['power_driven']:
                pt = 0.0 if self.avg_dens == 0 else beta * self.powergain[u] / self.avg_dens
                g = (1.0 - beta) * self.sharinggain[u] + pt
            else:
                g = float(self.sharinggain[u])
            self.gain[u] = f32(g)

    def add_to_cluster(self, b, ci):
        if DEBUG:
            if DEBUG == '2':
                for u in self.marked_blocks:
                    if self.cob[u] == -1:
                        err("   cand %d %s gain %r lg %r sg %d pos %d feas %d iu %d full %d\n" % (u, self.nl.block[u].name, self.gain[u], self.lengthgain[u], self.sharinggain[u], self.marked_blocks.index(u), self.inputs_and_clocks_feasible(u, self.o['inputs_per_cluster'] - self.inputs_used, self.o['clocks_per_cluster'] - self.clocks_used), self.inputs_used, len(self.marked_blocks) >= len(self.nl.block)//2))
            err("add %d %s cluster %d gain %r lg %r sg %d\n" % (b, self.nl.block[b].name, ci, self.gain[b], self.lengthgain[b], self.sharinggain[b]))
        K = self.K
        blk = self.nl.block[b]
        self.cob[b] = ci
        self.blocks_in_cluster += 1
        o = blk.nets[0]
        gc = self.o['global_clocks']
        if o != OPEN:
            self.mark(o, self.is_clock[o] == 1 and gc, b, 0)
            self.noic[o] = 1
            if self.npin[o] >= 2 and self.is_clock[o] == 0:
                self.inputs_used -= 1
        for i in range(1, K + 1):
            x = blk.nets[i]
            if x != OPEN:
                self.mark(x, False, b, i)
                if self.npin[x] == 1:
                    self.inputs_used += 1
        clk = blk.nets[K + 1]
        if clk != OPEN:
            self.mark(clk, bool(gc), b, K + 1)
            c = self.npin[clk]
            if c == 1 or (c == 2 and self.noic[clk] == 1):
                self.clocks_used += 1
        self.combine_gains()

    # ---- 3.3
    def get_block_by_num_ext_inputs(self, e, clocks_left, keep):
        prev = -1
        cur = self.head[e]
        while cur != -1:
            nxt = self.nxt[cur]
            if self.cob[cur] != -1:
                if not keep:
                    if prev == -1:
                        self.head[e] = nxt
                    else:
                        self.nxt[prev] = nxt
                else:
                    prev = cur
                cur = nxt
                continue
            if self.clocks_feasible(cur, 0, clocks_left):
                return cur
            prev = cur
            cur = nxt
        return -1

    def get_free_block_with_most_ext_inputs(self, inputs_left, clocks_left):
        for e in range(min(inputs_left, self.K), -1, -1):
            b = self.get_block_by_num_ext_inputs(e, clocks_left, False)
            if b != -1:
                return b
        return -1

    def get_highest_density_unclustered_block(self, inputs_left, clocks_left):
        K = self.K
        nets = self.nl.net
        for e in range(min(inputs_left, K), -1, -1):
            best = -1
            bs = 0.0
            prev = -1
            cur = self.head[e]
            while cur != -1:
                nxt = self.nxt[cur]
                if self.cob[cur] != -1:
                    if prev == -1:
                        self.head[e] = nxt
                    else:
                        self.nxt[prev] = nxt
                    cur = nxt
                    continue
                prev = cur
                if self.clocks_feasible(cur, 0, clocks_left):
                    score = 0.0
                    blk = self.nl.block[cur]
                    for i in range(K + 1):
                        x = blk.nets[i]
                        if x == OPEN:
                            continue
                        n = nets[x]
                        if n.num_pins <= 3 and n.clusters_spanned == 0:
                            score = score + 3.0 * n.density
                        else:
                            score = score + n.density
                        if HYP2 != 'dsum':
                            score = f32(score)
                    score = f32(score)
                    if score >= bs:
                        best = cur
                        bs = score
                cur = nxt
            if best != -1:
                return best
        return -1

    def get_highest_gain_block(self, inputs_left, clocks_left, test, use_gain):
        nb = len(self.nl.block)
        if len(self.marked_blocks) >= nb // 2:
            scan = range(self.fcb, nb)
        else:
            if len(self.marked_blocks) == 0:
                return -1
            scan = list(self.marked_blocks)
        best = -9999.0 if use_gain else -9999
        res = -1
        for b in scan:
            if self.cob[b] != -1:
                continue
            v = self.gain[b] if use_gain else self.hillgain[b]
            if v > best and test(b, inputs_left, clocks_left):
                res = b
                best = v
        return res

    def get_lut_for_cluster(self, inputs_left, clocks_left):
        if self.blocks_in_cluster == self.o['cluster_size']:
            return -1
        b = self.get_highest_gain_block(inputs_left, clocks_left, self.inputs_and_clocks_feasible, True)
        if b == -1 and self.allow_unrelated:
            b = self.get_free_block_with_most_ext_inputs(inputs_left, clocks_left)
        return b

    # ---- 3.5
    def count_inputs(self):
        cnt = {}
        inputs = 0
        K = self.K
        for m in sorted(self.members[:self.num_members]):
            blk = self.nl.block[m]
            o = blk.nets[0]
            if cnt.get(o, 0) > 0 and self.is_clock[o] == 0:
                inputs -= 1
            cnt[o] = cnt.get(o, 0) + 1
            for i in range(1, K + 1):
                x = blk.nets[i]
                if x != OPEN:
                    if cnt.get(x, 0) == 0:
                        inputs += 1
                    cnt[x] = cnt.get(x, 0) + 1
            clk = blk.nets[K + 1]
            if clk != OPEN:
                cnt[clk] = cnt.get(clk, 0) + 1
        return inputs

    def hill_climbing(self, inputs_left, clocks_left, E, ci):
        N = self.o['cluster_size']
        K = self.K
        if E == N:
            return 0
        bal = self.inputs_avail
        bal[E - 1] = inputs_left
        cl = clocks_left
        A = 0
        while True:
            h = self.get_highest_gain_block(bal[E - 1 + A], cl, self.clocks_feasible, False)
            o = -1
            for e in range(K + 1):
                o = self.get_block_by_num_ext_inputs(e, cl, True)
                if o != -1:
                    break
            if h == -1 and o == -1:
                break
            if h == -1:
                x = o
            elif o == -1:
                x = h
            else:
                x = o if self.hillgain[h] < -self.num_ext_inputs(o) else h
            bal[E + A] = bal[E - 1 + A] + self.hillgain[x]
            self.block_added[E + A] = x
            self.members[self.num_members] = x
            self.num_members += 1
            self.cob[x] = ci
            A += 1
            blk = self.nl.block[x]
            on = blk.nets[0]
            if on != OPEN:
                self.mark(on, self.is_clock[on] == 1, x, 0)
                self.noic[on] = 1
            for i in range(1, K + 1):
                xi = blk.nets[i]
                if xi != OPEN:
                    self.mark(xi, False, x, i)
            clk = blk.nets[K + 1]
            if clk != OPEN:
                self.mark(clk, True, x, K + 1)
                c = self.npin[clk]
                if c == 1:
                    cl -= 1
                if c == 2 and self.noic[clk] == 1:
                    cl -= 1
            if (N - E - A) + bal[E - 1 + A] < 0 or A == N - E:
                break

        def take_back():
            self.num_members -= 1
            x = self.members[self.num_members]
            self.cob[x] = -1
            self.members[self.num_members] = OPEN
        if not (A == 0 or bal[E - 1 + A] >= 0):
            while True:
                take_back()
                A -= 1
                if not (A >= 1 and bal[E - 1 + A] < 0):
                    break
        while A >= 1 and self.count_inputs() > self.o['inputs_per_cluster']:
            if DEBUG:
                err("hill: extra take-back in cluster %d\n" % ci)
            take_back()
            A -= 1
        return A

    # ---- 3.4
    def reset_cluster(self):
        for u in self.marked_blocks:
            self.gain[u] = 0.0
            self.lengthgain[u] = 0.0
            self.sharinggain[u] = -10000
            self.hillgain[u] = -10000
            self.connectiongain[u] = 0
            self.powergain[u] = 0.0
        self.marked_blocks = []
        for n in self.marked_nets:
            self.npin[n] = 0
            self.noic[n] = 0
        self.members = [OPEN] * self.o['cluster_size']
        self.marked_nets = []
        self.inputs_used = 0
        self.clocks_used = 0
        self.blocks_in_cluster = 0
        self.num_members = 0

    def run(self, blif_name, net_name):
        nl = self.nl
        o = self.o
        K = self.K
        is_clock = self.is_clock
        blocks = nl.block
        nets = nl.net
        nb = len(blocks)
        # check_clocks
        for bi, b in enumerate(blocks):
            if not is_logic(b.type):
                continue
            for i in range(1, K + 1):
                x = b.nets[i]
                if x != OPEN and is_clock[x] == 1:
                    out(cfmt("Error in check_clocks.  Net %d (%s) is a clock, but also\n\tconnects to a LUT input on block %d (%s).\n",
                             x, nets[x].name, bi, b.name))
                    out("This would break the current clustering implementation and is electrically\n\tquestionable, so clustering has been aborted.\n")
                    die(1)
        cnt = [0] * len(nets)
        for bi, b in enumerate(blocks):
            if not is_logic(b.type):
                continue
            for i in range(1, K + 1):
                x = b.nets[i]
                if x != OPEN:
                    cnt[x] += 1
                    if cnt[x] > 1:
                        out(cfmt("\nError in check_for_duplicate_inputs.\nBlock #%d (%s) connects multiple input pins to net #%d (%s).\n",
                                 bi, b.name, x, nets[x].name))
                        out("Multiple connections to a LUT's inputs doesn't make sense from a technology \nmapping standpoint, and the clusterer assumes LUT inputs are unique.\nAborting.\n")
                        die(1)
            for i in range(1, K + 1):
                x = b.nets[i]
                if x != OPEN:
                    cnt[x] = 0
        # alloc_and_init_clustering
        num = 0.0
        den = 0
        for b in blocks:
            n = nets[b.nets[0]]
            num += n.num_pins * n.density
            den += n.num_pins
        self.avg_dens = f32(fdiv(num, float(den)))
        out(cfmt("Average Density = %f\n", self.avg_dens))
        D = K + 1 if o['global_clocks'] else K + 2
        self.gfens = f32((1.0 - o['alpha']) * (1.0 - o['beta']) / D)
        self.pgfens = f32((1.0 - o['alpha']) * o['beta'] / D)
        self.gain = [0.0] * nb
        self.lengthgain = [0.0] * nb
        self.connectiongain = [0] * nb
        self.powergain = [0.0] * nb
        self.sharinggain = [-10000] * nb
        self.hillgain = [-10000] * nb
        self.cob = [-1 if is_logic(b.type) else -2 for b in blocks]
        self.fcb = -1
        for bi, b in enumerate(blocks):
            if is_logic(b.type):
                self.fcb = bi
                break
        if self.fcb != nl.num_p_inputs + nl.num_p_outputs:
            out("Error in alloc_and_init_clustering.\n")
            die(1, cfmt("first_clusterable_block = %d, expected %d.\n", self.fcb, nl.num_p_inputs + nl.num_p_outputs))
        self.npin = [0] * len(nets)
        self.noic = [0] * len(nets)
        self.marked_nets = []
        self.marked_blocks = []
        self.head = [-1] * (K + 1)
        self.nxt = [-1] * nb
        for bi in range(self.fcb, nb):
            e = self.num_ext_inputs(bi)
            self.nxt[bi] = self.head[e]
            self.head[e] = bi
        self.nofdbi = []
        for n in nets:
            f = 0
            for k in range(1, n.num_pins):
                if n.pins[k] == n.pins[0]:
                    f = 1
            self.nofdbi.append(f)
        N = o['cluster_size']
        self.members = [OPEN] * N
        self.num_members = 0
        self.inputs_avail = [0] * N
        self.block_added = [0] * N
        self.inputs_used = self.clocks_used = self.blocks_in_cluster = 0
        self.allow_unrelated = o['allow_unrelated_clustering']
        # metrics
        # The netlist's path without "." and ".." parts, its last name cut at its first ".".
        parts = [p for p in blif_name.split('/') if p not in ('', '.', '..')]
        if parts:
            dot = parts[-1].find('.')
            if dot != -1:
                parts[-1] = parts[-1][:dot]
        base = '/'.join(parts)
        try:
            os.makedirs(os.path.dirname(("outp/" + base).encode('latin-1')), exist_ok=True)
        except OSError:
            pass  # the opening reports it
        fp = OutFile("outp/" + base + ".out")
        fp1 = OutFile("outp/" + base + ".out1")
        pre_calc_met(nl, K, fp, fp1)
        delays = (o['block_delay'], o['inter_cluster_net_delay'], o['intra_cluster_net_delay'])
        td = o['timing_driven']
        seedmode = o['cluster_seed']
        self.timing = None
        if td:
            self.timing = Timing(nl, K, is_clock)
            cpe = self.timing.calculate(*delays, 0, 0, self.cob)
            self.timing.report(*delays, cpe, N, True, self.cob)
        IPC = o['inputs_per_cluster']
        CPC = o['clocks_per_cluster']

        def next_seed():
            if td and seedmode == 1:
                return self.timing.most_critical_unclustered(self.cob)
            if seedmode != 0:
                return self.get_free_block_with_most_ext_inputs(IPC, CPC)
            return self.get_highest_density_unclustered_block(IPC, CPC)
        seed = next_seed()
        num_clusters = 0
        nbc = 0
        bsta = 0
        cpm = 0
        hill_count = 0
        R = o['recompute_timing_after']
        while seed != -1:
            self.reset_cluster()
            ci = num_clusters
            num_clusters += 1
            self.members[0] = seed
            self.num_members = 1
            self.add_to_cluster(seed, ci)
            nbc += 1
            if td and cpm == 0:
                bsta += 1
            b = self.get_lut_for_cluster(IPC - self.inputs_used, CPC - self.clocks_used)
            while b != -1:
                self.members[self.num_members] = b
                self.num_members += 1
                self.add_to_cluster(b, ci)
                nbc += 1
                if td and cpm == 0:
                    bsta += 1
                    if bsta >= R:
                        cpe = self.timing.calculate(*delays, num_clusters, nbc, self.cob)
                        self.recompute_length_gain_values()
                        r = self.timing.report(*delays, cpe, N, False, self.cob)
                        bsta = 0
                        if r == 1:
                            self.allow_unrelated = 1
                            if o['allow_early_exit']:
                                cpm = 1
                b = self.get_lut_for_cluster(IPC - self.inputs_used, CPC - self.clocks_used)
            if o['hill_climbing'] and self.allow_unrelated:
                kept = self.hill_climbing(IPC - self.inputs_used, CPC - self.clocks_used, self.blocks_in_cluster, ci)
                nbc += kept
                hill_count = kept
            if td:
                if hill_count > 0 and cpm == 0:
                    bsta += hill_count
                    if bsta >= R:
                        self.timing.calculate(*delays, num_clusters, nbc, self.cob)
                        bsta = 0
            seed = next_seed()
        if td:
            cpe = self.timing.calculate(*delays, num_clusters, nbc, self.cob)
            self.timing.report(*delays, cpe, N, True, self.cob)
        contents, occ = self.alloc_and_load_cluster_info(num_clusters)
        self.check_clustering(num_clusters, contents, occ)
        output_clustering(nl, contents, occ, N, IPC, CPC, num_clusters, K, o['global_clocks'],
                          o['muxes_to_cluster_output_pins'], is_clock, net_name)
        output_activities(nl, K, o['global_clocks'], is_clock, o['activity_out'])
        output_functions(nl, o['function_out'])
        fp.close()
        fp1.close()
        if td:
            self.timing.close()

    # ---- 3.6
    def alloc_and_load_cluster_info(self, nc):
        N = self.o['cluster_size']
        contents = [[] for _ in range(nc)]
        occ = [0] * nc
        for bi, b in enumerate(self.nl.block):
            c = self.cob[bi]
            if is_logic(b.type):
                if c < 0 or c > nc - 1:
                    die(1, cfmt("Error in alloc_and_load_cluster_info:  cluster number (%d) for block\n%d is out of range.\n", c, bi))
                occ[c] += 1
                if occ[c] > N:
                    die(1, cfmt("Error in alloc_and_load_cluster_info:  cluster %d contains more than\n%d blocks.\n", c, N))
                contents[c].append(bi)
            elif c != -2:
                die(1, cfmt("Error in alloc_and_load_cluster_info:  block %d is a pad but has\nbeen assigned to cluster %d.\n", bi, c))
        return contents, occ

    def check_clustering(self, nc, contents, occ):
        o = self.o
        K = self.K
        nl = self.nl
        is_clock = self.is_clock
        npin = [0] * len(nl.net)
        noic = [0] * len(nl.net)
        IPC, CPC, N = o['inputs_per_cluster'], o['clocks_per_cluster'], o['cluster_size']
        min_in, min_cl, min_bl = IPC + 1, CPC + 1, N + 1
        max_in = max_cl = max_bl = -1
        sum_in = sum_cl = 0
        for c in range(nc):
            if occ[c] <= 0:
                die(1, cfmt("Error:  cluster %d contains %d logic blocks.\n", c, occ[c]))
            inputs = clocks = 0
            for m in contents[c]:
                blk = nl.block[m]
                on = blk.nets[0]
                if npin[on] > 0 and is_clock[on] == 0:
                    inputs -= 1
                npin[on] += 1
                noic[on] = 1
                for i in range(1, K + 1):
                    x = blk.nets[i]
                    if x != OPEN:
                        if npin[x] == 0:
                            inputs += 1
                        npin[x] += 1
                clk = blk.nets[K + 1]
                if clk != OPEN:
                    if npin[clk] == 0 or (npin[clk] == 1 and noic[clk] == 1):
                        clocks += 1
                    npin[clk] += 1
            if inputs > IPC:
                die(1, cfmt("Error in check_clustering:  cluster %d uses %d inputs.\n", c, inputs))
            if clocks > CPC:
                die(1, cfmt("Error in check_clustering:  cluster %d uses %d clocks.\n", c, clocks))
            for m in contents[c]:
                blk = nl.block[m]
                npin[blk.nets[0]] = 0
                noic[blk.nets[0]] = 0
                for i in range(1, K + 2):
                    if blk.nets[i] != OPEN:
                        npin[blk.nets[i]] = 0
            min_in = min(min_in, inputs)
            max_in = max(max_in, inputs)
            sum_in += inputs
            min_cl = min(min_cl, clocks)
            max_cl = max(max_cl, clocks)
            sum_cl += clocks
            min_bl = min(min_bl, occ[c])
            max_bl = max(max_bl, occ[c])
        B = len(nl.block) - nl.num_p_inputs - nl.num_p_outputs
        out("Completed clustering consistency check successfully.\n\n")
        out("Clustering Statistics:\n\n")
        out(cfmt("%d Logic Blocks packed into %d Clusters.\n", B, nc))
        out("\n\t\t\tAverage\t\tMin\tMax\n")
        out(cfmt("Logic Blocks / Cluster\t%f\t%d\t%d\n", fdiv(f32(B), f32(nc)), min_bl, max_bl))
        out(cfmt("Used Inputs / Cluster\t%f\t%d\t%d\n", fdiv(f32(sum_in), f32(nc)), min_in, max_in))
        out(cfmt("Used Clocks / Cluster\t%f\t%d\t%d\n", fdiv(f32(sum_cl), f32(nc)), min_cl, max_cl))
        out("\n")


# ---------------------------------------------------------------- writers

class TokenLine:
    def __init__(self, f):
        self.f = f
        self.column = 1

    def tok(self, text):
        L = len(text)
        if L > 77:
            die(1, cfmt("Error in print_string: String %s is too long for desired\nmaximum line length.\n", text))
        if self.column + L > 78:
            self.f.w("\\\n")
            self.column = 1
        self.f.w(text + " ")
        self.column += L + 1


def output_clustering(nl, contents, occ, N, I, Q, nc, K, global_clocks, muxes, is_clock, fname):
    f = OutFile(fname)
    nets = nl.net
    if global_clocks:
        for ni, n in enumerate(nets):
            if is_clock[ni]:
                f.w(cfmt(".global %s\n\n", n.name))

    def netname(x):
        return "open" if x == OPEN else nets[x].name
    for bi, b in enumerate(nl.block):
        if b.type in (INPAD, OUTPAD):
            f.w(cfmt(".input %s\n" if b.type == INPAD else ".output %s\n", b.name))
            f.w("pinlist: ")
            t = TokenLine(f)
            t.column = 10
            t.tok(netname(b.nets[0]))
            f.w("\n\n")
        elif is_logic(b.type):
            if contents is None:
                hdr = {LUT: ".clb %s  # Only LUT used.\n", LATCH: ".clb %s  # Only LATCH used.\n",
                       LUT_AND_LATCH: ".clb %s  # Both LUT and LATCH used.\n"}[b.type]
                f.w(cfmt(hdr, b.name))
                f.w("pinlist: ")
                t = TokenLine(f)
                t.column = 10
                for i in range(1, K + 1):
                    t.tok(netname(b.nets[i]))
                t.tok(netname(b.nets[0]))
                t.tok(netname(b.nets[K + 1]))
                f.w("\n")
                f.w("subblock: ")
                t = TokenLine(f)
                t.column = 11
                t.tok(b.name)
                for i in range(K):
                    t.tok(str(i) if b.nets[i + 1] != OPEN else "open")
                t.tok(str(K))
                t.tok(str(K + 1) if b.nets[K + 1] != OPEN else "open")
                f.w("\n\n")
        elif b.type == EMPTY:
            die(1, cfmt("Error in output_netlist -- block %d is EMPTY.\n", bi))
        else:
            out(cfmt("Error in output_netlist.  Unexpected type %d for block%d.\n", b.type, bi))
    if contents is not None:
        P = I + N + Q
        net_pin = [-1] * len(nets)
        net_clk = [-1] * len(nets)
        pic = [0] * len(nets)
        used_inputs = 0
        local_inputs = 0
        made_local = 0
        for j in range(nc):
            bles = contents[j][:occ[j]]
            pin_net = [-1] * P
            for k, bi in enumerate(bles):
                ob = nl.block[bi].nets[0]
                if ob == OPEN:
                    die(1, cfmt("Error in print_subblock_opin:  inet = %d.\n", -1))
                if net_pin[ob] != -1:
                    out(cfmt("Error in print_clbs.  Net #%d (%s) in cluster %d\n", ob, nets[ob].name, j))
                    die(1, "appears to be driven by two outputs.\n")
                pin_net[I + k] = ob
                net_pin[ob] = I + k
                pic[ob] += 1
            nin = 0
            for bi in bles:
                blk = nl.block[bi]
                for m in range(1, K + 1):
                    x = blk.nets[m]
                    if x == OPEN:
                        continue
                    pic[x] += 1
                    used_inputs += 1
                    if net_pin[x] == -1:
                        net_pin[x] = nin
                        if nin < I:
                            pin_net[nin] = x
                        nin += 1
                    elif net_pin[x] >= I:
                        local_inputs += 1
            if nin > I:
                die(1, cfmt("Error in print_clbs:  cluster %d has %d input pins.\n", j, nin))
            ncl = 0
            for bi in bles:
                c = nl.block[bi].nets[K + 1]
                if c != OPEN and net_clk[c] == -1:
                    net_clk[c] = I + N + ncl
                    if ncl < Q:
                        pin_net[I + N + ncl] = c
                    ncl += 1
            if ncl > Q:
                die(1, cfmt("Error in print_clbs:  cluster %d has %d clock pins.\n", j, ncl))
            dropped = [False] * P
            for p in range(P):
                x = pin_net[p]
                if x == -1:
                    continue
                if pic[x] == nets[x].num_pins:
                    if not (I <= p < I + N):
                        out(cfmt("Error in print_clbs:  cluster %d pin %d is not an\n", j, p))
                        out("output, but it has been marked as a net that doesn't\n")
                        die(1, cfmt("fanout, and will be removed.  Net #%d (%s)\n", x, nets[x].name))
                    pin_net[p] = -1
                    dropped[p] = True
                    made_local += 1
            for p in range(P):
                if pin_net[p] != -1:
                    nets[pin_net[p]].is_intercluster = 1
            f.w(cfmt(".clb %s\n", nl.block[bles[0]].name))
            f.w("pinlist: ")
            t = TokenLine(f)
            t.column = 10
            for p in range(P):
                t.tok(netname(pin_net[p]))
            f.w("\n")
            for k, bi in enumerate(bles):
                blk = nl.block[bi]
                f.w("subblock: ")
                t = TokenLine(f)
                t.column = 11
                t.tok(blk.name)
                for m in range(1, K + 1):
                    x = blk.nets[m]
                    if x == OPEN:
                        t.tok("open")
                    else:
                        p = net_pin[x]
                        if I <= p < I + N:
                            t.tok("ble_%d" % (p - I))
                        else:
                            t.tok("open" if p == -1 else str(p))
                if muxes and dropped[I + k]:
                    t.tok("open")
                else:
                    t.tok(str(I + k))
                c = blk.nets[K + 1]
                if c == OPEN:
                    t.tok("open")
                else:
                    t.tok(str(net_clk[c]) if net_clk[c] != -1 else "open")
                f.w("\n")
            f.w("\n")
            for bi in bles:
                blk = nl.block[bi]
                for m in range(K + 1):
                    x = blk.nets[m]
                    if x != OPEN:
                        net_pin[x] = -1
                        pic[x] = 0
                c = blk.nets[K + 1]
                if c != OPEN:
                    net_clk[c] = -1
        output_stats(nl, made_local, used_inputs, local_inputs, nc)
    f.close()


def output_stats(nl, G, U, V, M):
    B = len(nl.block) - nl.num_p_inputs - nl.num_p_outputs
    out(cfmt("\nAverage number of cluster outputs used outside cluster: %f\n", fdiv(float(B - G), float(M))))
    out(cfmt("Fraction outputs made local: %f\n", fdiv(float(G), float(B))))
    out(cfmt("Average number of used LUT inputs per BLE (excluding clocks): %f\n", fdiv(float(U), float(B))))
    out(cfmt("Average fraction of BLE (LUT) inputs generated locally: %f\n", fdiv(float(V), float(U))))
    tn = tp = 0
    tact = 0.0
    inn = inp = 0
    inact = 0.0
    ran = rap = 0
    raact = 0.0
    power = 0.0
    for n in nl.net:
        np_, d, s, x = n.num_pins, n.density, n.clusters_spanned, n.is_intercluster
        tn += 1
        tp += np_
        tact = f32(tact + np_ * d)
        if x:
            inn += 1
            inp += s
            inact += s * d
            rap += np_ - s
            raact += (np_ - s) * d
            power = f32(power + d * (1.55 * s + 1.05))
        else:
            ran += 1
            rap += np_
            raact += np_ * d
    avg = f32(fdiv(tact, float(tp)))
    avg_in = f32(fdiv(inact, float(inp)))
    avg_ra = f32(fdiv(raact, float(rap)))
    s_all = 0.0
    s_in = 0.0
    s_ra = 0.0
    for n in nl.net:
        np_, d, s, x = n.num_pins, n.density, n.clusters_spanned, n.is_intercluster
        s_all += np_ * (avg - d) ** 2
        if x:
            s_in += s * (avg_in - d) ** 2
            s_ra = f32(s_ra + (np_ - s) * (avg_ra - d) ** 2)
        else:
            s_ra = f32(s_ra + np_ * (avg_ra - d) ** 2)

    def sq(v):
        if v != v:
            return v
        if v < 0:
            return NEG_NAN
        return math.sqrt(v)
    sd = f32(sq(fdiv(s_all, float(tp))))
    sd_in = f32(sq(fdiv(s_in, float(inp))))
    sd_ra = f32(sq(fdiv(s_ra, float(rap))))
    out("\n")
    out(cfmt("Total Nets:  %d\n", tn))
    out(cfmt("Total Pins:  %d\n", tp))
    out(cfmt("Total Act:   %f\n", tact))
    out(cfmt("Average Act: %f\n", avg))
    out(cfmt("StdDev Act:  %f\n", sd))
    out("\n")
    out(cfmt("Total Intercluster Nets:  %d\n", inn))
    out(cfmt("Total Intercluster Pins:  %d\n", inp))
    out(cfmt("Average Intercluster Act: %f\n", avg_in))
    out(cfmt("Intercluster StdDev Act:  %f\n", sd_in))
    out("\n")
    out(cfmt("Total Intracluster Nets:  %d\n", ran))
    out(cfmt("Total Intracluster Pins:  %d\n", rap))
    out(cfmt("Average Intracluster Act: %f\n", avg_ra))
    out(cfmt("Intracluster StdDev Act:  %f\n", sd_ra))
    out("\n")
    out(cfmt("Total Power:  %f\n", power))


def output_activities(nl, K, global_clocks, is_clock, fname):
    if fname == '':
        return
    f = OutFile(fname)
    nets = nl.net
    if global_clocks:
        for ni, n in enumerate(nets):
            if is_clock[ni]:
                f.w(cfmt("global_net_probability %s %f\n", n.name, n.probability))
                f.w(cfmt("global_net_density %s %f\n", n.name, n.density))
    for ni, n in enumerate(nets):
        if n.is_intercluster and not is_clock[ni]:
            f.w(cfmt("intercluster_net_probability %s %f\n", n.name, n.probability))
            f.w(cfmt("intercluster_net_density %s %f\n", n.name, n.density))
    for b in nl.block:
        if not is_logic(b.type):
            continue

        def pr(x, last=False):
            if x == OPEN:
                return "OPEN\n" if last else "OPEN "
            return cfmt("%f\n" if last else "%f ", nets[x].probability)

        def dn(x):
            return cfmt("%f ", 0.0 if x == OPEN else nets[x].density)
        s = [cfmt("subblock_probabiliy %s ", b.name)]
        for i in range(1, K + 1):
            s.append(pr(b.nets[i]))
        s.append(pr(b.nets[K + 1]))
        s.append(cfmt("%f ", b.internal_probability))
        s.append(pr(b.nets[K + 1]))
        s.append(pr(b.nets[0], True))
        f.w(''.join(s))
        s = [cfmt("subblock_density %s ", b.name)]
        for i in range(1, K + 1):
            s.append(dn(b.nets[i]))
        s.append(dn(b.nets[K + 1]))
        s.append(cfmt("%f ", b.internal_density))
        s.append(dn(b.nets[0]))
        s.append("\n")
        f.w(''.join(s))
    f.close()


def output_functions(nl, fname):
    if fname == '':
        return
    f = OutFile(fname)
    for b in nl.block:
        if b.type in (LUT, LUT_AND_LATCH):
            f.w(cfmt("subblock_function %s %s\n", b.name, b.function))
    f.close()


# ---------------------------------------------------------------- command line

USAGE = ("Usage:  ploxen input.blif output.net \n"
         "\t[-activity_in activity.act] [-activity_out activity.ac2]\n"
         "\t[-function_out file.fun] [-lut_size <int>]\n"
         "\t[-cluster_size <int>] [-inputs_per_cluster <int>]\n"
         "\t[-clocks_per_cluster <int>] [-global_clocks on|off]\n"
         "\t[-muxes_to_cluster_output_pins on|off]\n"
         "\t[-hill_climbing on|off]\n"
         "\t[-timing_driven on|off]\n"
         "\t[-cluster_seed timing|max_inputs|power] [-alpha <float>] [-beta <float>]\n"
         "\t[-recompute_timing_after <int>] [-block_delay <float>]\n"
         "\t[-allow_unrelated_clustering on|off]\n"
         "\t[-allow_early_exit on|off]\n"
         "\t[-intra_cluster_net_delay <float>] \n"
         "\t[-inter_cluster_net_delay <float>] \n"
         "\t[-connection_driven on|off] \n"
         "\t[-power_driven on|off] \n"
         "\t[-no_clustering]\n\n")

_INT = re.compile(r'[ \t\n\v\f\r]*([+-]?[0-9]+)')

ONOFF = ['-global_clocks', '-hill_climbing', '-allow_unrelated_clustering', '-allow_early_exit',
         '-timing_driven', '-connection_driven', '-power_driven', '-muxes_to_cluster_output_pins']


def main(argv):
    out("\nPloxen Version 4.40\nNetlist translator/logic block packer for use with Tarnel\n"
        "Source completed June 26, 2001; compiled Jul 14 2008.\n\n")
    if len(argv) < 3:
        die(1, USAGE)
    blif, netf = argv[1], argv[2]
    o = {'lut_size': 4, 'cluster_size': 1, 'inputs_per_cluster': None, 'clocks_per_cluster': 1,
         'global_clocks': 1, 'muxes_to_cluster_output_pins': 0, 'hill_climbing': 1,
         'timing_driven': 1, 'cluster_seed': 0, 'alpha': f32(0.75), 'beta': 0.0,
         'recompute_timing_after': 32000, 'block_delay': f32(0.1),
         'intra_cluster_net_delay': f32(0.1), 'inter_cluster_net_delay': f32(1.0),
         'allow_unrelated_clustering': 1, 'allow_early_exit': 0, 'connection_driven': 0,
         'power_driven': 1, 'activity_in': '', 'activity_out': '', 'function_out': '',
         'no_clustering': 0}

    def int_arg(i, w):
        m = _INT.match(argv[i + 1]) if i + 1 < len(argv) else None
        if not m or not (-2147483648 <= int(m.group(1)) <= INT_MAX):
            die(1, cfmt("Error:  %s option requires an integer parameter.\n\n", w))
        return int(m.group(1))

    def float_arg(i, w):
        v = strtod_prefix(argv[i + 1]) if i + 1 < len(argv) else None
        if v is None:
            die(1, cfmt("Error:  %s option requires a float parameter.\n\n", w))
        return f32(v)

    i = 3
    while i < len(argv):
        w = argv[i]
        if w == '-lut_size':
            v = int_arg(i, w)
            if not (2 <= v <= MAXLUT):
                die(1, cfmt("Error:  lut_size must be between 2 and MAXLUT (%d).\n", MAXLUT))
            o['lut_size'] = v
        elif w == '-cluster_size':
            v = int_arg(i, w)
            if v < 1:
                die(1, "Error:  cluster_size must be greater than 0.")
            o['cluster_size'] = v
        elif w == '-inputs_per_cluster':
            o['inputs_per_cluster'] = int_arg(i, w)
        elif w == '-clocks_per_cluster':
            o['clocks_per_cluster'] = int_arg(i, w)
        elif w in ONOFF:
            if i + 1 >= len(argv):
                die(1, "Error:  %s option requires a string parameter." % w)
            v = argv[i + 1]
            if v not in ('on', 'off'):
                die(1, "Error:  %s must be on or off." % w)
            o[w[1:]] = 1 if v == 'on' else 0
        elif w == '-cluster_seed':
            if i + 1 >= len(argv):
                die(1, "Error:  -cluster_seed option requires a string parameter.")
            v = argv[i + 1]
            if v not in ('timing', 'max_inputs', 'power'):
                die(1, "Error:  -cluster_seed must be timing, max_inputs, or power.")
            o['cluster_seed'] = {'timing': 1, 'max_inputs': 2, 'power': 0}[v]
        elif w == '-alpha':
            v = float_arg(i, w)
            if not (0 <= v <= 1):
                die(1, "Error:  alpha must be between 0 and 1.")
            o['alpha'] = v
        elif w == '-beta':
            v = float_arg(i, w)
            if not (v >= 0):
                die(1, "Error:  beta must be positive")
        elif w == '-recompute_timing_after':
            v = int_arg(i, w)
            if v < 1:
                die(1, "Error:  recompute_timing_after must be >= 1")
            o['recompute_timing_after'] = v
        elif w in ('-block_delay', '-intra_cluster_net_delay', '-inter_cluster_net_delay'):
            o[w[1:]] = float_arg(i, w)
        elif w in ('-activity_in', '-activity_out', '-function_out'):
            if i + 1 >= len(argv):
                die(1, "Error: %s option requires a string parameter." % w)
            o[w[1:]] = argv[i + 1]
        elif w == '-no_clustering':
            o['no_clustering'] = 1
            i += 1
            continue
        else:
            die(1, "Unrecognized option: %s.  Aborting.\n" % w)
        i += 2

    K = o['lut_size']
    N = o['cluster_size']
    if o['inputs_per_cluster'] is None:
        if N * K > INT_MAX:
            die(1, "Error:  cluster_size is too large.\n")
        o['inputs_per_cluster'] = N * K
    if not o['timing_driven'] and o['cluster_seed'] == 1:
        o['cluster_seed'] = 2
    if o['power_driven']:
        o['alpha'] = f32(0.2)
        o['beta'] = f32(0.8)
    else:
        o['beta'] = 0.0
        if o['cluster_seed'] == 0:
            o['cluster_seed'] = 1 if o['timing_driven'] else 2
    ai, ao = o['activity_in'], o['activity_out']
    if ai != '' and ao == '':
        die(1, "Error: you have specified an input activity file, but\nno output activity file.\n")
    if ao != '' and ai == '':
        die(1, "Error: you have specified an output activity file, but\nno input activity file.\n")
    if ai != '' and ai == ao:
        die(1, "Error: you have specified the same name for the input and\noutput activity files.\n")
    I = o['inputs_per_cluster']
    if I < K or I > N * K:
        die(1, "Error:  Number of input pins must be between lut_size and cluster_size * lut_size.\n")
    if o['clocks_per_cluster'] < 1 or o['clocks_per_cluster'] > N:
        die(1, "Error:  Number of clock pins must be between 1 and cluster_size.\n")
    if o['no_clustering'] and not (I == K and N == 1 and o['clocks_per_cluster'] == 1
                                   and not o['muxes_to_cluster_output_pins']):
        die(1, "Error:  Cluster attributes cannot be specified with \n-no_clustering enabled.\n")

    out("Selected options:\n\n")
    out(cfmt("\tLut Size: %d inputs\n", K))
    out(cfmt("\tCluster Size: %d (LUT+FF) logic block(s) / cluster\n", N))
    out(cfmt("\tDistinct Input Pins Per Cluster: %d\n", I))
    out(cfmt("\tClock Pins Per Cluster: %d\n", o['clocks_per_cluster']))
    out(cfmt("\tClocks Routed Via Dedicated Resource: %s\n", "Yes" if o['global_clocks'] else "No"))
    out(cfmt("\tEach BLE output connected directly to a cluster output: %s\n",
             "No" if o['muxes_to_cluster_output_pins'] else "Yes"))
    if o['no_clustering']:
        out("\tClustering Step Will NOT Be Performed.\n")
    else:
        cs = o['cluster_seed']
        if cs == 1:
            out("\tClustering Seed Found Via:  %s\n" % "Most Critical Block")
        elif cs == 2:
            out("\tClustering Seed Found Via:  %s\n" % "Maximum Inputs Used")
        else:
            out("\tClustering Seed Found Via: %s\n" % "Max Density")
        out("\tHill Climbing During Clustering: %s\n" % ("Enabled" if o['hill_climbing'] else "Disabled"))
        out("\tAllow Unrelated Blocks to be Clustered: %s\n" %
            ("Yes" if o['allow_unrelated_clustering'] else " No (Yes after critical path is fully minimized)"))
        out("\tConnection Driven Clustering: %s\n" % ("On" if o['connection_driven'] else "Off"))
        out("\tPower Driven Clustering: %s\n" % ("On" if o['power_driven'] else "Off"))
        if o['timing_driven']:
            out("\tTiming Driven Clustering: On\n")
            out(cfmt("\tTiming Analysis Done Every %d blocks\n", o['recompute_timing_after']))
            out("\tAllow Early Exit: %s\n" % ("Yes" if o['allow_early_exit'] else " No"))
            out(cfmt("\tTradeoff Parameter Alpha:%7.2f\n", o['alpha']))
            out(cfmt("\tTradeoff Parameter Beta:%7.2f\n", o['beta']))
            out(cfmt("\tDelay Through Blocks:%7.2f\n", o['block_delay']))
            out(cfmt("\tIntra Cluster Net Delay:%7.2f\n", o['intra_cluster_net_delay']))
            out(cfmt("\tInter Cluster Net Delay:%7.2f\n", o['inter_cluster_net_delay']))
        else:
            out("\tTiming Driven Clustering: Off\n")
    out("\n\n")

    nl = Netlist()
    read_blif(nl, blif, o['activity_in'], K)
    echo_input(nl, blif, K, "input.echo")
    pack_luts_and_ffs(nl, K)
    compress_netlist(nl, K)
    is_clock = alloc_and_load_is_clock(nl, o['global_clocks'], K)
    out("\nAfter packing to LUT+FF Logic Blocks:\n")
    out(cfmt("LUT+FF Logic Blocks: %d.  Total Nets: %d.\n",
             len(nl.block) - nl.num_p_outputs - nl.num_p_inputs, len(nl.net)))
    for n in nl.net:
        n.is_intercluster = 0
    if not o['no_clustering']:
        Clustering(nl, o, K, is_clock).run(blif, netf)
    else:
        unclustered_stats(nl, K)
        output_clustering(nl, None, None, N, I, o['clocks_per_cluster'], 0, K, o['global_clocks'],
                          o['muxes_to_cluster_output_pins'], is_clock, netf)
        output_activities(nl, K, o['global_clocks'], is_clock, o['activity_out'])
        output_functions(nl, o['function_out'])
    out("\nNetlist conversion complete.\n\n")
    return 0


def entry():
    argv = [os.fsencode(a).decode('latin-1') for a in sys.argv]
    status = 0
    try:
        status = main(argv)
    except Exit as e:
        status = e.status
        for f in list(OPEN_FILES):
            try:
                f.close()
            except OSError:
                pass
    sys.stdout.buffer.write(''.join(STDOUT).encode('latin-1'))
    sys.stdout.buffer.flush()
    sys.stderr.buffer.write(''.join(STDERR).encode('latin-1'))
    sys.stderr.buffer.flush()
    sys.exit(status)


if __name__ == '__main__':
    sys.setrecursionlimit(10000)
    entry()
