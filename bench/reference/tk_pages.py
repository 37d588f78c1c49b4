#!/usr/bin/env python3
"""The Tk reference of the GUI benchmarks: the main window with its four tabs, the
Patient page and the all-items page built with Tkinter and the theme "clam", with
the program's named fonts, its 60 ms rescale after the last configure event, and
the all-items page destroyed and built again on every entry to the Items tab.

It is driven by the benchmark (bench/tk_reference.cpp) through its standard input
and output, one line each way:
  first line in: JSON {"items": [18 item texts], "options": [[letter, text], ...]}
  out: "ready"
  "items"   -> ms from selecting the Items tab (Patient tab shown and drawn) until
               the new all-items page is drawn
  "rescale" -> "<whole> <fire>": with the all-items page built, the window resized
               from 950 x 650 to 1900 x 1300; <whole> is the ms from the resize until
               it is drawn plus the ms from the rescale timer's firing until the
               rescaled page is drawn (the idle wait between them left out), <fire>
               the second part alone
  "quit"    -> ends
"Drawn" is Tk's own "update": every pending event and idle task (geometry and
redisplay) processed, the display synced, until nothing is left.
"""
import json
import sys
import time
import tkinter as tk
import tkinter.font as tkfont
from tkinter import ttk

BG = "#f7efe3"
BASE_W, BASE_H = 950, 650
BASE_SIZES = (18, 13, 10)
LEAST_SIZES = (12, 10, 8)
RESCALE_DELAY_MS = 60


class Pages:
    def __init__(self, root, items, options):
        self.root = root
        self.items = items
        self.options = options
        root.title("ORVEL Questionnaire (Tk reference)")
        root.geometry("%dx%d+1920+0" % (BASE_W, BASE_H))
        root.minsize(900, 550)
        root.configure(bg=BG)
        self.font_title = tkfont.Font(family="Segoe UI", size=18, weight="bold")
        self.font_label = tkfont.Font(family="Segoe UI", size=13)
        self.font_small = tkfont.Font(family="Segoe UI", size=10)
        self._resize_job = None
        self.on_rescaled = None  # called at the start of each rescale
        root.bind("<Configure>", self.on_resize)
        style = ttk.Style(root)
        try:
            style.theme_use("clam")
        except tk.TclError:
            pass
        self.vars = {name: tk.StringVar(value="") for name in (
            "first_name", "last_name", "date_today", "dob", "age", "gender", "clinician",
            "form", "layout", "test_type")}
        self.vars["date_today"].set(time.strftime("%m/%d/%Y"))
        self.responses_unaided = [""] * len(items)
        self.responses_aided = [""] * len(items)
        self.notebook = ttk.Notebook(root)
        self.notebook.pack(fill="both", expand=True, padx=10, pady=10)
        self.tabs = []
        for text in ("Patient", "Items", "Results", "Open"):
            frame = ttk.Frame(self.notebook)
            self.notebook.add(frame, text=text)
            self.tabs.append(frame)
        self.notebook.bind("<<NotebookTabChanged>>", self.on_tab_changed)
        self.build_patient_tab()
        self.vars["form"].set("A")
        self.vars["layout"].set("all")
        self.vars["test_type"].set("both")

    # Part of the main window: the rescale 60 ms after the last configure event.
    def on_resize(self, _event):
        if self._resize_job is not None:
            self.root.after_cancel(self._resize_job)
        self._resize_job = self.root.after(RESCALE_DELAY_MS, self._apply_resize)

    def _apply_resize(self):
        self._resize_job = None
        if self.on_rescaled is not None:
            self.on_rescaled()
        w = max(1, self.root.winfo_width())
        h = max(1, self.root.winfo_height())
        scale = min(w / BASE_W, h / BASE_H)
        sizes = [max(least, int(base * scale)) for base, least in zip(BASE_SIZES, LEAST_SIZES)]
        fonts = (self.font_title, self.font_label, self.font_small)
        if any(font.cget("size") != size for font, size in zip(fonts, sizes)):
            for font, size in zip(fonts, sizes):
                font.configure(size=size)

    def on_tab_changed(self, _event):
        if self.notebook.index(self.notebook.select()) == 1:
            for child in self.tabs[1].winfo_children():
                child.destroy()
            self.show_items_all()

    def card(self, tab):
        outer = tk.Frame(tab, bg=BG)
        outer.pack(fill="both", expand=True)
        card = tk.Frame(outer, bg="white", bd=1, relief="solid")
        card.place(relx=0.5, rely=0.5, anchor="center", relwidth=0.9, relheight=0.9)
        return card

    def build_patient_tab(self):
        card = self.card(self.tabs[0])
        tk.Label(card, text="Patient Information", font=self.font_title, bg="white").grid(
            row=1, column=0, columnspan=4, sticky="w", padx=20, pady=10)

        def label(text, row, column):
            tk.Label(card, text=text, font=self.font_label, bg="white").grid(
                row=row, column=column, sticky="e", padx=(20 if column == 0 else 40, 5), pady=5)

        def entry(parent, var, width, read_only=False):
            return tk.Entry(parent, textvariable=var, font=self.font_label, width=width,
                            state="readonly" if read_only else "normal")

        label("First Name:", 2, 0)
        entry(card, self.vars["first_name"], 20).grid(row=2, column=1, sticky="w", padx=5, pady=5)
        label("Last Name*:", 2, 2)
        entry(card, self.vars["last_name"], 20).grid(row=2, column=3, sticky="w", padx=5, pady=5)
        label("Test Date*:", 3, 0)
        entry(card, self.vars["date_today"], 20, True).grid(row=3, column=1, sticky="w", padx=5,
                                                            pady=5)
        label("Date of Birth:", 3, 2)
        dob_frame = tk.Frame(card, bg="white")
        dob_frame.grid(row=3, column=3, sticky="w", padx=5, pady=5)
        self.dob_entry = entry(dob_frame, self.vars["dob"], 12)
        self.dob_entry.pack(side="left")
        tk.Button(dob_frame, text="\U0001F4C5", relief="flat", bg="white").pack(side="left",
                                                                               padx=(3, 0))
        label("Gender:", 4, 0)
        gender_frame = tk.Frame(card, bg="white")
        gender_frame.grid(row=4, column=1, sticky="w", padx=5, pady=5)
        self.gender_radios = []
        for text, value in (("Male", "male"), ("Female", "female"), ("Other", "other")):
            radio = tk.Radiobutton(gender_frame, text=text, value=value,
                                   variable=self.vars["gender"], font=self.font_label, bg="white")
            radio.pack(side="left", padx=(0, 10))
            self.gender_radios.append(radio)
        label("Age:", 4, 2)
        entry(card, self.vars["age"], 10, True).grid(row=4, column=3, sticky="w", padx=5, pady=5)
        label("Clinician:", 5, 0)
        entry(card, self.vars["clinician"], 25).grid(row=5, column=1, sticky="w", padx=5, pady=5)

        def group(caption, row, column, span, var, choices, stacked):
            box = tk.LabelFrame(card, text=caption, font=self.font_label, bg="white")
            box.grid(row=row, column=column, columnspan=span, sticky="w", padx=20, pady=10)
            for text, value in choices:
                radio = tk.Radiobutton(box, text=text, value=value, variable=var,
                                       font=self.font_label, bg="white")
                if stacked:
                    radio.pack(anchor="w", padx=20, pady=2)
                else:
                    radio.pack(side="left", padx=20, pady=5)

        group("Form", 6, 0, 2, self.vars["form"], (("Form A", "A"), ("Form B", "B")), False)
        group("Question Layout", 6, 2, 2, self.vars["layout"],
              (("One question per page", "paged"), ("All questions on one page", "all")), True)
        group("Test Type", 7, 0, 4, self.vars["test_type"],
              (("Unaided only", "unaided"), ("Unaided + Aided", "both")), True)
        tk.Label(card, text="* Last name and test date are required fields.",
                 font=self.font_small, fg="#555555", bg="white").grid(
            row=8, column=0, columnspan=4, sticky="w", padx=20, pady=10)
        card.grid_columnconfigure(1, weight=1)
        card.grid_columnconfigure(3, weight=1)

    def show_items_all(self):
        both = self.vars["test_type"].get() == "both"
        outer = tk.Frame(self.tabs[1], bg=BG)
        outer.pack(fill="both", expand=True)
        outer.grid_rowconfigure(0, weight=1)
        outer.grid_columnconfigure(0, weight=1)
        card = tk.Frame(outer, bg="white", bd=1, relief="solid")
        card.grid(row=0, column=0, sticky="nsew", padx=20, pady=20)
        card.grid_columnconfigure(0, weight=1)
        card.grid_rowconfigure(3, weight=1)

        title_row = tk.Frame(card, bg="white")
        title_row.grid(row=1, column=0, sticky="ew", pady=5)
        tk.Label(title_row, text="ORVEL Items", font=self.font_title, bg="white").pack(
            side="left", padx=20)
        legend = tk.Frame(title_row, bg="white", bd=1, relief="solid")
        legend.pack(side="right", padx=20)
        for row, (letter, text) in enumerate(self.options):
            tk.Label(legend, text=letter, font=self.font_label, bg="white").grid(
                row=row, column=0, sticky="w", padx=6, pady=1)
            tk.Label(legend, text=text, font=self.font_label, bg="white").grid(
                row=row, column=1, sticky="w", padx=6, pady=1)

        header = tk.Frame(card, bg="white")
        header.grid(row=2, column=0, sticky="ew", padx=20, pady=5)
        for column, weight in enumerate((5, 1, 1)):
            header.grid_columnconfigure(column, weight=weight)
        tk.Label(header, text="Item", font=self.font_label, bg="white").grid(
            row=0, column=0, sticky="w", padx=(8, 10))
        tk.Label(header, text="Unaided (A\u2013G)", font=self.font_label, bg="white").grid(
            row=0, column=1, sticky="w", padx=(20, 10))
        if both:
            tk.Label(header, text="Aided (A\u2013G)", font=self.font_label, bg="white").grid(
                row=0, column=2, sticky="w", padx=(20, 10))

        container = tk.Frame(card, bg="white")
        container.grid(row=3, column=0, sticky="nsew", pady=(0, 10))
        canvas = tk.Canvas(container, bg="white", highlightthickness=0)
        scrollbar = ttk.Scrollbar(container, orient="vertical", command=canvas.yview)
        body = tk.Frame(canvas, bg="white")
        canvas.pack(side="left", fill="both", expand=True)
        scrollbar.pack(side="right", fill="y")
        canvas.configure(yscrollcommand=scrollbar.set)
        canvas.create_window((0, 0), window=body, anchor="nw")
        body.bind("<Configure>", lambda _e: canvas.configure(scrollregion=canvas.bbox("all")))
        self.root.bind_all("<MouseWheel>", lambda e: canvas.yview_scroll(int(-e.delta / 120),
                                                                         "units"))

        self.all_unaided_vars = []
        self.all_aided_vars = []
        wrap = max(650, int(self.root.winfo_width() * 0.7))
        for i, text in enumerate(self.items):
            row = tk.Frame(body, bg="white", bd=1, relief="solid")
            row.pack(fill="x", padx=20, pady=18)
            for column, weight in enumerate((5, 1, 1)):
                row.grid_columnconfigure(column, weight=weight)
            tk.Label(row, text="%d. %s" % (i + 1, text), font=self.font_label, bg="white",
                     wraplength=wrap, justify="left", anchor="w").grid(
                row=0, column=0, sticky="w", padx=(8, 10), pady=(6, 8))
            unaided = tk.StringVar(value=self.responses_unaided[i])
            ttk.Combobox(row, textvariable=unaided, values=[l for l, _ in self.options],
                         state="readonly", width=4, font=self.font_label).grid(
                row=0, column=1, sticky="w", padx=(20, 10), pady=6)
            self.all_unaided_vars.append(unaided)
            aided = tk.StringVar(value=self.responses_aided[i] if both else "")
            if both:
                ttk.Combobox(row, textvariable=aided, values=[l for l, _ in self.options],
                             state="readonly", width=4, font=self.font_label).grid(
                    row=0, column=2, sticky="w", padx=(20, 10), pady=6)
            self.all_aided_vars.append(aided)

    # ---- what the benchmark asks ----------------------------------------------------

    def enter_items(self):
        self.root.lift()
        self.notebook.select(0)
        self.root.update()
        start = time.perf_counter()
        self.notebook.select(1)
        self.root.update()
        return [1000 * (time.perf_counter() - start)]

    def settle(self, width, height):
        """The window at `width` x `height` with its rescale done and drawn."""
        done = tk.BooleanVar(value=False)
        self.on_rescaled = lambda: done.set(True)
        self.root.geometry("%dx%d" % (width, height))
        self.root.update()
        if self._resize_job is not None:
            self.root.wait_variable(done)
        self.on_rescaled = None
        self.root.update()
        # Later configure events of the relayout may start one more rescale; let it run.
        while self._resize_job is not None:
            self.root.update()
            time.sleep(0.001)

    def rescale(self):
        self.root.lift()
        self.notebook.select(1)
        self.settle(BASE_W, BASE_H)
        fired = tk.BooleanVar(value=False)
        fire_time = []

        def note_fire():
            fire_time.append(time.perf_counter())
            fired.set(True)

        self.on_rescaled = note_fire
        start = time.perf_counter()
        self.root.geometry("%dx%d" % (2 * BASE_W, 2 * BASE_H))
        self.root.update()
        resized = time.perf_counter()
        if not fired.get():
            self.root.wait_variable(fired)
        self.on_rescaled = None
        self.root.update()
        end = time.perf_counter()
        if self.font_label.cget("size") != 26:
            return [-1, -1]
        fire = fire_time[0]
        busy = end - start if fire <= resized else (resized - start) + (end - fire)
        return [1000 * busy, 1000 * (end - fire)]


def main():
    setup = json.loads(sys.stdin.readline())
    root = tk.Tk()
    pages = Pages(root, setup["items"], setup["options"])
    root.update()
    pages.notebook.select(1)
    root.update()
    print("ready", flush=True)
    pages.notebook.select(0)
    root.update()
    commands = {"items": pages.enter_items, "rescale": pages.rescale}
    for line in sys.stdin:
        command = line.strip()
        if command == "quit":
            break
        values = commands[command]() if command in commands else [-1]
        print(" ".join("%.3f" % v for v in values), flush=True)
    root.destroy()


if __name__ == "__main__":
    main()
