# The two set-up commands: `make run` and `make test`. Both install whatever
# Debian packages are missing first (scripts/install-deps.sh).
JOBS ?= 2
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
PACKAGE_BUILD := build-package
FUZZ_SECONDS ?= 300
# The libFuzzer targets, each with its seeds in fuzz/seeds/<target>.
FUZZ_TARGETS := requests_fuzz
FUZZ_TARGETS += display_fuzz
FUZZ_TARGETS += batch_reader_fuzz
FUZZ_TARGETS += batch_fuzz
FUZZ_TARGETS += dde_fuzz
CTEST_FLAGS := --output-on-failure -j$(JOBS)

PREFIX ?= /usr/local

.PHONY: all deps deps-build build run linkprobe test test-main test-asan test-fuzz bench fuzz clean install uninstall package package-clean-root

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

# Every test: the full build, everything again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a few seconds of each fuzzer.
test: deps
	$(MAKE) test-main
	$(MAKE) test-asan
	$(MAKE) test-fuzz FUZZ_SECONDS=10

test-main: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUOTIO_SANITIZE=ON -DQUOTIO_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS)

$(FUZZ_BUILD)/Makefile:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUOTIO_CORE_ONLY=ON -DQUOTIO_FUZZ=ON -DQUOTIO_TESTS=OFF -DQUOTIO_BENCH=OFF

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

# Installs quotio (and linkprobe) under PREFIX: programs in bin/, the help
# page, the desktop entry, the AppStream metadata and the icons under share/.
# The list of what it put down is kept for `make uninstall`.
INSTALL_MANIFEST ?= $(BUILD)/installed-files.txt
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	cp $(BUILD)/install_manifest.txt $(INSTALL_MANIFEST)

# Removes the files the last `make install` put down, and the program's own
# folders (its data, its window's part).
uninstall:
	@test -f $(INSTALL_MANIFEST) || { echo "$(INSTALL_MANIFEST): no list of installed files"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -fv "$$f"; done < $(INSTALL_MANIFEST)  # no newline after the last
	@grep -e '/share/quotio/quotio.html$$' -e '/quotio/quotio-window.so$$' $(INSTALL_MANIFEST) | xargs -r -d '\n' dirname | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	rm -f $(INSTALL_MANIFEST)

# The Debian packages quotio and quotio-linkprobe, in build-package/: a build
# of the shipped programs only (no tests, no benchmarks) that needs only the
# build dependencies.
package: deps-build
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTIO_TESTS=OFF -DQUOTIO_BENCH=OFF
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	bash packaging/hardening_check.sh $(PACKAGE_BUILD)/quotio*_$$(dpkg --print-architecture).deb

# Installs the package into a clean Debian 12 root (debootstrap) and runs it
# there. Needs root and the network; slow the first time, so not part of test.
package-clean-root: package
	bash packaging/clean_root_check.sh $$(ls -t $(PACKAGE_BUILD)/quotio_*.deb | head -1) $(PACKAGE_BUILD)/clean-root-cache

bench: build
	cmake --build $(BUILD) --target benchmarks -j$(JOBS)
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
