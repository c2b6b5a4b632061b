# The two set-up commands: `make run` and `make test`. Both install whatever
# Debian packages are missing first (scripts/install-deps.sh).
JOBS ?= 2
BUILD := build
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
PACKAGE_BUILD := build-package
FUZZ_SECONDS ?= 300
# The libFuzzer targets, each with its seeds in fuzz/seeds/<target>.
FUZZ_TARGETS := requests_fuzz
FUZZ_TARGETS += display_fuzz
FUZZ_TARGETS += batch_reader_fuzz
FUZZ_TARGETS += dde_fuzz
FUZZ_TARGETS += batch_fuzz
CTEST_FLAGS := --output-on-failure -j$(JOBS)

PREFIX ?= /usr/local
# A distribution's own flags, added to the project's for the shipped programs
# (`make install`, `make package`); Debian's (dpkg-buildflags) when none are
# given. Theirs map the source folder to ".", so that where the sources lie
# leaves no trace in the programs.
CPPFLAGS ?= $(shell dpkg-buildflags --get CPPFLAGS 2>/dev/null)
CXXFLAGS ?= $(shell dpkg-buildflags --get CXXFLAGS 2>/dev/null)
LDFLAGS ?= $(shell dpkg-buildflags --get LDFLAGS 2>/dev/null)

.PHONY: all deps deps-build build run linkprobe test test-main test-asan test-tsan test-fuzz bench fuzz clean install uninstall package package-clean-root programs dist tidy

all: build

deps:
	bash scripts/install-deps.sh

# What building and packaging need, without the test tools.
deps-build:
	bash scripts/install-deps.sh build

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/app/quotio

# The service's test client; it starts quotio when no server answers.
linkprobe: build
	./$(BUILD)/linkprobe/linkprobe

# Every test: the style of every C++ file (.clang-format), the full build,
# clang-tidy over it (`make tidy`), everything again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the tests that run threads under
# ThreadSanitizer, and a few seconds of each fuzzer.
test: deps
	find . \( -path './build*' -o -path './.git' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	  xargs -0 clang-format --dry-run -Werror
	$(MAKE) test-main
	$(MAKE) tidy
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) test-fuzz FUZZ_SECONDS=10

test-main: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUOTIO_SANITIZE=ON -DQUOTIO_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS)

# The tests that run threads (the service's bus I/O thread, the font
# configuration's loader, the service's workers and the hand-over of work
# between them) again under ThreadSanitizer, the load and abuse tests too;
# part of `make test` (its build and run take some 2-3 minutes on two cores).
# Qt itself is not instrumented: what it does through intercepted calls is
# left out by cmake/tsan.supp, and where our code relies on an order Qt
# keeps, it says so to the sanitizer (platform/RaceDetector.h). A report
# stops the program that makes it (halt_on_error), so the test fails.
TSAN_TESTS := DdeLayer|DdeServer|ServiceName|Fonts|QtCanvas|DdeService|CalculatorService|DdeProgram
TSAN_TESTS := $(TSAN_TESTS)|DdePostedWork|FairWorkPool|DdeLoad|DdeAbuse
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUOTIO_SANITIZE_THREAD=ON -DQUOTIO_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target quotio platform_tests app_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/cmake/tsan.supp" \
	  ctest $(CTEST_FLAGS) -R '$(TSAN_TESTS)'

# clang-tidy with .clang-tidy over every source the main build compiles
# (build/compile_commands.json); any finding fails.
tidy: build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '^$(CURDIR)/(app|arith|batch|bench|cli|display|i18n|linkprobe|packaging|platform|tests|text)/'

$(FUZZ_BUILD)/Makefile:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUOTIO_CORE_ONLY=ON -DQUOTIO_FUZZ=ON -DQUOTIO_TESTS=OFF -DQUOTIO_BENCH=OFF -DQUOTIO_WERROR=ON

# Runs every fuzzer for FUZZ_SECONDS (default 300) each; a finding stops the
# run and leaves its crash-* file in the working directory.
test-fuzz fuzz: deps $(FUZZ_BUILD)/Makefile
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  echo "== $$t, $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  ./$(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/seeds/$$t; \
	done

# The shipped programs alone (no tests, no benchmarks, so only the build
# dependencies), in build-package/: what `make install` and `make package`
# put down.
programs: deps-build
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTIO_TESTS=OFF -DQUOTIO_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(CPPFLAGS) $(CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)

# Installs quotio (and linkprobe) under DESTDIR and PREFIX: programs in bin/,
# the help page, the desktop entry, the AppStream metadata and the icons under
# share/. The files it put down, and the folders it had to create, are kept
# for `make uninstall`.
INSTALL_MANIFEST ?= $(PACKAGE_BUILD)/installed-files.txt
install: programs
	@stage=$$(mktemp -d) && trap 'rm -rf "$$stage"' EXIT && \
	  DESTDIR="$$stage" cmake --install $(PACKAGE_BUILD) --prefix $(PREFIX) >/dev/null && \
	  (cd "$$stage" && find . -mindepth 1 -type d | sed 's|^\.||') | while IFS= read -r d; do \
	    [ -d "$(DESTDIR)$$d" ] || echo "$(DESTDIR)$$d"; done > $(INSTALL_MANIFEST).dirs
	DESTDIR="$(DESTDIR)" cmake --install $(PACKAGE_BUILD) --prefix $(PREFIX)
	sed 's|^|$(DESTDIR)|' $(PACKAGE_BUILD)/install_manifest.txt > $(INSTALL_MANIFEST)  # CMake's list leaves DESTDIR out

# Removes the files the last `make install` put down, then the folders it
# created, where they are empty now (the program's own data folder always).
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "$(INSTALL_MANIFEST): no list of installed files"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -fv "$$f"; done < $(INSTALL_MANIFEST)  # no newline after the last
	@{ grep '/share/quotio/quotio.html$$' $(INSTALL_MANIFEST) | xargs -r -d '\n' dirname; \
	   cat $(INSTALL_MANIFEST).dirs 2>/dev/null; } | LC_ALL=C sort -ru | xargs -r -d '\n' rmdir -v --ignore-fail-on-non-empty
	rm -f $(INSTALL_MANIFEST) $(INSTALL_MANIFEST).dirs

# The Debian packages quotio and quotio-linkprobe, in build-package/: a build
# of the shipped programs only (no tests, no benchmarks) that needs only the
# build dependencies.
package: programs
	cd $(PACKAGE_BUILD) && cpack
	bash packaging/hardening_check.sh $(PACKAGE_BUILD)/quotio*_$$(dpkg --print-architecture).deb

# Installs the package into a clean Debian 12 root (debootstrap) and runs it
# there. Needs root and the network; slow the first time, so not part of test.
package-clean-root: package
	bash packaging/clean_root_check.sh $$(ls -t $(PACKAGE_BUILD)/quotio_*.deb | head -1) $(PACKAGE_BUILD)/clean-root-cache

# A release tarball of the last commit, quotio-<version>.tar.gz: the sources
# as committed, with the commit's time inside (packaging/source-date-epoch),
# so that it builds, tests and packages alike with the same `make` commands
# and no git.
VERSION := $(shell grep -o '^project.quotio VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
dist:
	git archive --format=tar.gz --prefix=quotio-$(VERSION)/ -o quotio-$(VERSION).tar.gz HEAD
	@echo quotio-$(VERSION).tar.gz

bench: build
	cmake --build $(BUILD) --target benchmarks -j$(JOBS)
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
